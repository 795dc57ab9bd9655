// The frame schedule of a capture.
#include "recording/frame_schedule.hpp"

#include <algorithm>
#include <cmath>

#include "timeline.hpp"

namespace brelvik::recording {

// The first index is estimated with floor(from_ms * fps / 1000) and then corrected both ways,
// because frame_time_ms need not equal that product exactly: it steps down while the frame before
// still falls at or after from_ms, then up while the frame falls before it. At 60 fps and from_ms
// 1000, the estimate is 60; frame 59 at about 983 ms stops the downward walk, and frame 60 at 1000
// ms is kept.
std::vector<ScheduledFrame> schedule_frames(double from_ms, double to_ms, double fps) {
    std::vector<ScheduledFrame> frames;
    std::int64_t index = static_cast<std::int64_t>(std::floor(from_ms * fps / 1000.0));
    while (index > 0 && frame_time_ms(index - 1, fps) >= from_ms) --index;
    while (frame_time_ms(index, fps) < from_ms) ++index;
    const std::int64_t first = index;
    // Frame 0 has no predecessor, so -1 marks that there is none and no lead-in frame is pushed.
    const float previous = first > 0 ? frame_time_ms(first - 1, fps) : -1.0f;
    if (previous >= 0.0f) frames.push_back({first - 1, previous, false});
    // The end is inclusive. When to_ms falls before the first frame's time, only the lead-in
    // frame, if any, is returned.
    for (; frame_time_ms(index, fps) <= to_ms; ++index) {
        frames.push_back({index, frame_time_ms(index, fps), true});
    }
    return frames;
}

FrameSpan frames_of_range(double from_ms, double to_ms, double fps) {
    const std::vector<ScheduledFrame> frames = schedule_frames(from_ms, to_ms, fps);
    // {0, -1} has count 0. The first written frame replaces both ends because last < first, and
    // later ones only move last.
    FrameSpan span{0, -1};
    for (const ScheduledFrame& frame : frames) {
        if (!frame.written) continue;
        if (span.last < span.first) span.first = frame.index;
        span.last = frame.index;
    }
    return span;
}

// Chunk boundaries come from integer division, and chunk i ends one before chunk i+1 starts, so
// the chunks tile the span. For span {10, 19} and count 3: 10–12, 13–15 and 16–19.
FrameSpan chunk_of(const FrameSpan& span, std::int64_t index, std::int64_t count) {
    const std::int64_t frames = span.count();
    return {span.first + index * frames / count, span.first + (index + 1) * frames / count - 1};
}

// An empty span (first > last) yields only the lead-in frame, and that only when first > 0.
std::vector<ScheduledFrame> schedule_span(const FrameSpan& span, double fps) {
    std::vector<ScheduledFrame> frames;
    if (span.first > 0)
        frames.push_back({span.first - 1, frame_time_ms(span.first - 1, fps), false});
    for (std::int64_t index = span.first; index <= span.last; ++index)
        frames.push_back({index, frame_time_ms(index, fps), true});
    return frames;
}

std::vector<float> contact_sheet_times() {
    std::vector<float> times;
    // The truncation drops a partial final second: a demo_end_ms of 30500 gives seconds 0 to 29,
    // at 500, 1500 … 29500 ms.
    for (int second = 0; second < static_cast<int>(demo_end_ms / 1000.0f); ++second)
        times.push_back(static_cast<float>(second) * 1000.0f + 500.0f);
    return times;
}

}  // namespace brelvik::recording
