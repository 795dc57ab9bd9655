// How fast the preview draws: the frames of the last second and their mean time.
#pragma once

#include <chrono>
#include <deque>
#include <optional>

namespace brelvik::preview {

struct FrameRate {
    int frames;      // drawn in the last second
    double mean_ms;  // their mean time from the start of the draw to the end of the presentation
};

class FrameMeter {
public:
    using Clock = std::chrono::steady_clock;

    void frame(Clock::time_point begun, Clock::time_point ended);
    // Over the second before now; nothing when no frame ended in it.
    std::optional<FrameRate> rate(Clock::time_point now) const;

private:
    struct Frame {
        Clock::time_point ended;
        Clock::duration took;
    };
    std::deque<Frame> frames_;
};

}  // namespace brelvik::preview
