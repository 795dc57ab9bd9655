// One pass over the samples, bucket by bucket.
#include "music/song_waveform.hpp"

#include <algorithm>
#include <cmath>

namespace brelvik::music {

Waveform song_waveform(const Song& song, double bucket_ms) {
    Waveform waveform;
    const std::int64_t frames = song.frames();
    if (frames == 0 || bucket_ms <= 0.0 || song.rate <= 0) return waveform;
    waveform.bucket_ms = bucket_ms;
    const double frames_per_bucket = bucket_ms * song.rate / 1000.0;
    // Rounded up, so a partial bucket at the end is kept: at 48 kHz and 2 ms a bucket is 96
    // frames, so 1000 frames give ceil(10.42) = 11 buckets.
    const auto buckets = static_cast<std::size_t>(std::ceil(frames / frames_per_bucket));
    waveform.low.resize(buckets);
    waveform.high.resize(buckets);
    const auto channels = static_cast<std::size_t>(song.channels);
    const float* samples = song.samples.data();
    for (std::size_t bucket = 0; bucket < buckets; ++bucket) {
        const auto first = static_cast<std::int64_t>(std::llround(bucket * frames_per_bucket));
        auto last = static_cast<std::int64_t>(std::llround((bucket + 1) * frames_per_bucket));
        // Keeps each bucket within the song and at least one frame long; only when rounding puts
        // first at the song's end do first and last meet, leaving that bucket at {0, 0}.
        last = std::clamp(last, std::min(first + 1, frames), frames);
        float lowest = 0.0f;
        float highest = 0.0f;
        if (first < last) {
            // Frames times channels, so the scan covers every channel's sample in the bucket.
            const float* sample = samples + first * channels;
            const float* end = samples + last * channels;
            // Seeded from a real sample, so an all-positive bucket does not report 0 as its low.
            lowest = highest = *sample;
            for (; sample != end; ++sample) {
                lowest = std::min(lowest, *sample);
                highest = std::max(highest, *sample);
            }
        }
        waveform.low[bucket] = std::clamp(lowest, -1.0f, 1.0f);
        waveform.high[bucket] = std::clamp(highest, -1.0f, 1.0f);
    }
    return waveform;
}

}  // namespace brelvik::music
