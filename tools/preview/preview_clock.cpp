// The preview clock's arithmetic.
#include "preview_clock.hpp"

#include <algorithm>
#include <cmath>

#include "timeline.hpp"

namespace brelvik::preview {

namespace {

// The last position whose shown millisecond still lies before the end.
constexpr double last_position_ms = static_cast<double>(demo_last_ms);

}  // namespace

PreviewClock::PreviewClock(double start_ms, bool playing) : position_ms_(0.0), playing_(playing) {
    seek_to(start_ms);
}

void PreviewClock::advance(double real_ms) {
    if (!playing_ || real_ms <= 0.0) return;
    position_ms_ = std::fmod(position_ms_ + real_ms * speed_, static_cast<double>(demo_end_ms));
    if (position_ms_ > last_position_ms + 0.5) position_ms_ = 0.0;
}

void PreviewClock::seek_to(double ms) { position_ms_ = std::clamp(ms, 0.0, last_position_ms); }

void PreviewClock::seek_by(double ms) { seek_to(position_ms_ + ms); }

void PreviewClock::faster() { speed_ = std::min(speed_ * 2.0, fastest_speed); }

void PreviewClock::slower() { speed_ = std::max(speed_ / 2.0, slowest_speed); }

float PreviewClock::shown_ms() const { return static_cast<float>(std::llround(position_ms_)); }

}  // namespace brelvik::preview
