// The preview clock's arithmetic.
#include "preview/preview_clock.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "timeline.hpp"

namespace brelvik::preview {

namespace {

// The last position whose shown millisecond still lies before the end.
constexpr double last_position_ms = static_cast<double>(demo_last_ms);

}  // namespace

// The position is clamped by seek_to, so a start outside 0 to the demo's last millisecond lands at
// the nearer end.
PreviewClock::PreviewClock(double start_ms, bool playing) : position_ms_(0.0), playing_(playing) {
    seek_to(start_ms);
}

void PreviewClock::advance(double real_ms) {
    // Paused, or no time passed: the position stays.
    if (!playing_ || real_ms <= 0.0) return;
    const double before = position_ms_;
    position_ms_ += real_ms * speed_;
    const LoopRegion region = loop_.value_or(LoopRegion{0.0, last_position_ms});
    // Past the region's end, or outside it to begin with: the loop goes on from its start.
    if (position_ms_ > region.end_ms + 0.5) {
        const double length = region.end_ms + 1.0 - region.start_ms;
        // Coming from inside the region, the overshoot is kept: with region 1000 to 1999, 1990
        // plus 20 ms gives 2010, which wraps to 1010; coming from outside it, the position goes
        // straight to the start.
        position_ms_ = before > region.end_ms + 0.5 || before < region.start_ms
                           ? region.start_ms
                           : region.start_ms + std::fmod(position_ms_ - region.start_ms, length);
        if (position_ms_ > region.end_ms + 0.5) position_ms_ = region.start_ms;
    }
}

void PreviewClock::seek_to(double ms) { position_ms_ = std::clamp(ms, 0.0, last_position_ms); }

void PreviewClock::seek_by(double ms) { seek_to(position_ms_ + ms); }

void PreviewClock::step_frame(int direction) {
    const float shown = shown_ms();
    // From the grid index nearest the shown ms, the index walks until its frame time lies strictly
    // after the shown ms, or strictly before it going back, stopping at index 0.
    auto index = static_cast<std::int64_t>(std::llround(shown * assumed_display_hz / 1000.0));
    if (direction > 0) {
        while (frame_time_ms(index, assumed_display_hz) <= shown) ++index;
    } else {
        while (index > 0 && frame_time_ms(index, assumed_display_hz) >= shown) --index;
    }
    const float frame = frame_time_ms(index, assumed_display_hz);
    // A frame equal to the shown time (index 0 going back) or past the timeline leaves the clock
    // where it is.
    if (frame == shown || frame > last_position_ms) return;
    position_ms_ = frame;
}

// Doubling from 1 gives 2, then 4, and stays there; slower halves down to 0.25 the same way.
void PreviewClock::faster() { speed_ = std::min(speed_ * 2.0, fastest_speed); }

void PreviewClock::slower() { speed_ = std::max(speed_ / 2.0, slowest_speed); }

void PreviewClock::set_loop(double start_ms, double end_ms) {
    if (end_ms < start_ms) std::swap(start_ms, end_ms);
    loop_ = LoopRegion{start_ms, end_ms};
}

void PreviewClock::set_loop_start() {
    set_loop(shown_ms(), loop_ ? loop_->end_ms : last_position_ms);
}

void PreviewClock::set_loop_end() { set_loop(loop_ ? loop_->start_ms : 0.0, shown_ms()); }

// Rounded to the nearest whole millisecond, halves away from zero: 1234.5 shows 1235.
float PreviewClock::shown_ms() const { return static_cast<float>(std::llround(position_ms_)); }

}  // namespace brelvik::preview
