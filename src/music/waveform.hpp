// A song summarised for drawing under the keys: the lowest and highest sample of each short span.
#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace brelvik::music {

struct Waveform {
    // Each bucket covers this many milliseconds of the song, from its start; the song starts with
    // the demo's timeline.
    double bucket_ms = 0.0;
    // Per bucket, over every channel, in [-1, 1]; low[i] <= high[i].
    std::vector<float> low;
    std::vector<float> high;

    double duration_ms() const { return bucket_ms * static_cast<double>(low.size()); }

    // The lowest and highest sample over [from_ms, to_ms) of the song, {0, 0} where it is silent
    // or absent; a span narrower than a bucket gives the bucket it lies in.
    std::pair<float, float> range(double from_ms, double to_ms) const {
        if (low.empty() || bucket_ms <= 0.0 || to_ms <= 0.0 || from_ms >= duration_ms()) {
            return {0.0f, 0.0f};
        }
        const auto first = static_cast<std::size_t>(std::max(0.0, from_ms) / bucket_ms);
        auto last = static_cast<std::size_t>(std::min(to_ms, duration_ms()) / bucket_ms);
        last = std::clamp(last, first + 1, low.size());
        float lowest = low[first];
        float highest = high[first];
        for (std::size_t i = first + 1; i < last; ++i) {
            lowest = std::min(lowest, low[i]);
            highest = std::max(highest, high[i]);
        }
        return {lowest, highest};
    }
};

}  // namespace brelvik::music
