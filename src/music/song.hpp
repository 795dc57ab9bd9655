// A song decoded whole: interleaved samples at its own rate, for playing, drawing and muxing.
#pragma once

#include <cstdint>
#include <vector>

namespace brelvik::music {

struct Song {
    int rate = 0;      // frames per second
    int channels = 0;  // samples per frame
    // Frame after frame, each of channels samples; nominally in [-1, 1].
    std::vector<float> samples;

    std::int64_t frames() const {
        return channels > 0 ? static_cast<std::int64_t>(samples.size()) / channels : 0;
    }
    double duration_ms() const {
        return rate > 0 ? static_cast<double>(frames()) * 1000.0 / rate : 0.0;
    }
};

// The frame_count frames that start at from_ms of the song (the frame nearest to it), interleaved;
// silence where they lie before its start or after its end, so a clip always has its length.
std::vector<float> song_clip(const Song& song, double from_ms, std::int64_t frame_count);

}  // namespace brelvik::music
