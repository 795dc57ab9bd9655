// Which frames a capture renders, and at which times.
#pragma once

#include <cstdint>
#include <vector>

#include "timeline.hpp"

// Frame i at F frames per second shows the demo at round(i * 1000 / F) whole milliseconds, as the
// demo's clock would give them.
namespace brelvik::recording {

struct ScheduledFrame {
    std::int64_t index;  // the frame's number in the whole timeline
    float elapsed_ms;
    bool written;  // false for the frame drawn only so that the first written one is right
};

// Every frame from the range, in order, preceded by the frame before the first one (drawn and not
// written): the scenes write their parameters after the draw, so each frame shows those of the one
// before, as on a display running at F Hz.
std::vector<ScheduledFrame> schedule_frames(double from_ms, double to_ms, double fps);

// Frames first to last of the grid, both included.
struct FrameSpan {
    std::int64_t first;
    std::int64_t last;
    std::int64_t count() const { return last - first + 1; }
    bool operator==(const FrameSpan&) const = default;
};

// The frames of the grid that the range from_ms to to_ms shows; first > last for none.
FrameSpan frames_of_range(double from_ms, double to_ms, double fps);

// Chunk index (from 0) of count contiguous chunks of the span, their sizes differing by one at
// most; count is at most the span's frames, so none is empty.
FrameSpan chunk_of(const FrameSpan& span, std::int64_t index, std::int64_t count);

// The frames of the span in order, preceded by the frame before its first, as schedule_frames.
std::vector<ScheduledFrame> schedule_span(const FrameSpan& span, double fps);

// The thirty times of a contact sheet, one in the middle of each second of the demo.
std::vector<float> contact_sheet_times();

}  // namespace brelvik::recording
