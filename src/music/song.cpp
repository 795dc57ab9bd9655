// Cutting a stretch out of a song.
#include "music/song.hpp"

#include <algorithm>
#include <cmath>

namespace brelvik::music {

std::vector<float> song_clip(const Song& song, double from_ms, std::int64_t frame_count) {
    const auto channels = static_cast<std::int64_t>(std::max(song.channels, 0));
    std::vector<float> clip(
        static_cast<std::size_t>(std::max<std::int64_t>(frame_count, 0) * channels), 0.0f);
    if (channels == 0 || frame_count <= 0) return clip;
    const std::int64_t first = std::llround(from_ms * song.rate / 1000.0);
    // The part of [first, first + frame_count) that the song has.
    const std::int64_t begin = std::clamp<std::int64_t>(first, 0, song.frames());
    const std::int64_t end = std::clamp<std::int64_t>(first + frame_count, 0, song.frames());
    if (begin < end) {
        std::copy(song.samples.begin() + begin * channels, song.samples.begin() + end * channels,
                  clip.begin() + (begin - first) * channels);
    }
    return clip;
}

}  // namespace brelvik::music
