// Which frames a capture renders, and at which times.
#pragma once

#include <cstdint>
#include <vector>

#include "timeline.hpp"

// Frame i at F frames per second shows the demo at round(i * 1000 / F) whole milliseconds, as the
// demo's clock would give them.
namespace brelvik::capture {

struct ScheduledFrame {
    std::int64_t index;  // the frame's number in the whole timeline
    float elapsed_ms;
    bool written;  // false for the frame drawn only so that the first written one is right
};

// Every frame from the range, in order, preceded by the frame before the first one (drawn and not
// written): the scenes write their parameters after the draw, so each frame shows those of the one
// before, as on a display running at F Hz.
std::vector<ScheduledFrame> schedule_frames(double from_ms, double to_ms, double fps);

// The thirty times of a contact sheet, one in the middle of each second of the demo.
std::vector<float> contact_sheet_times();

}  // namespace brelvik::capture
