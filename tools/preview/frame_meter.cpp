// The frame meter's window of one second.
#include "preview/frame_meter.hpp"

namespace brelvik::preview {

namespace {

constexpr std::chrono::seconds window{1};

}  // namespace

void FrameMeter::frame(Clock::time_point begun, Clock::time_point ended) {
    // Frames are appended in the order they end, so the front is always the oldest; pruning
    // against the new end drops every frame that ended a full second or more before it.
    frames_.push_back({ended, ended - begun});
    while (!frames_.empty() && ended - frames_.front().ended >= window) frames_.pop_front();
}

std::optional<FrameRate> FrameMeter::rate(Clock::time_point now) const {
    int count = 0;
    Clock::duration total{};
    for (const Frame& frame : frames_) {
        // Frames kept since the last call of frame() may have aged past the window by now, so the
        // window is applied again against now.
        if (now - frame.ended >= window) continue;
        ++count;
        total += frame.took;
    }
    if (count == 0) return std::nullopt;
    // The mean is in milliseconds: three frames taking 10, 12 and 14 ms give {3, 12.0}.
    return FrameRate{count, std::chrono::duration<double, std::milli>(total).count() / count};
}

}  // namespace brelvik::preview
