// The drawing-size controller's rules.
#include "playback/drawing_size_controller.hpp"

#include <algorithm>

namespace brelvik {

namespace {

constexpr double slowest_interval_ms = 1000.0 / 30.0;
constexpr double share_after_step_down = 0.8;
constexpr double share_to_step_up = 0.7;
// A paced time is a whole number of intervals, rounded: beyond one and a half, a blank was missed.
constexpr double paced_late_share = 1.5;
constexpr int longest_try_wait_factor = 16;

double pixels_of(std::size_t rung) {
    return static_cast<double>(drawing_size_ladder[rung].pixels());
}

}  // namespace

DrawingSizeController::DrawingSizeController(double display_interval_ms)
    : target_ms_(std::min(display_interval_ms > 0.0 ? display_interval_ms : slowest_interval_ms,
                          slowest_interval_ms)) {
    try_wait_.fill(frames_in_time_to_try_up);
}

void DrawingSizeController::move_to(std::size_t rung) {
    rung_ = rung;
    late_.reset();
    margin_frames_ = 0;
    frames_in_time_ = 0;
    uncounted_frames_ = std::max(uncounted_frames_, 1);
}

void DrawingSizeController::display_changed() {
    late_.reset();
    margin_frames_ = 0;
    frames_in_time_ = 0;
    cost_.reset();
    stepped_from_.reset();
    tried_from_.reset();
    uncounted_frames_ = frames_after_a_display_change;
}

void DrawingSizeController::step_down(double cost_ms) {
    const double pixels = pixels_of(rung_);
    Cost cost{0.0, cost_ms / pixels};
    if (stepped_from_ && *stepped_from_ != rung_) {
        const double pixel_ms = (stepped_from_ms_ - cost_ms) / (pixels_of(*stepped_from_) - pixels);
        const double fixed_ms = cost_ms - pixel_ms * pixels;
        if (pixel_ms > 0.0 && fixed_ms >= 0.0) cost = {fixed_ms, pixel_ms};
    }
    const std::size_t smallest = drawing_size_ladder.size() - 1;
    std::size_t rung = rung_;
    while (rung < smallest &&
           cost.fixed_ms + cost.pixel_ms * pixels_of(rung) > target_ms_ * share_after_step_down) {
        ++rung;
    }
    // A try of the rung above that did not hold goes back to the rung that did, whatever a paced
    // time suggests, and the next try from there waits longer.
    if (tried_from_ && rung_ + 1 == *tried_from_ && frames_since_try_ <= frames_to_judge_a_try) {
        rung = *tried_from_;
        int& wait = try_wait_[*tried_from_];
        wait = std::min(wait * 2, frames_in_time_to_try_up * longest_try_wait_factor);
    }
    tried_from_.reset();
    if (rung == rung_) return;
    stepped_from_ = rung_;
    stepped_from_ms_ = cost_ms;
    cost_ = cost;
    move_to(rung);
}

bool DrawingSizeController::late_or_uncounted(double ms, double late_after_ms) {
    if (tried_from_) ++frames_since_try_;
    if (uncounted_frames_ > 0) {
        --uncounted_frames_;
        return true;
    }
    if (ms <= late_after_ms) return false;
    margin_frames_ = 0;
    frames_in_time_ = 0;
    if (!late_) {
        late_ = ms;
        return true;
    }
    const double cost_ms = std::min(*late_, ms);
    late_.reset();
    step_down(cost_ms);
    return true;
}

DrawingSize DrawingSizeController::frame_presented(double interval_ms) {
    if (late_or_uncounted(interval_ms, target_ms_ * paced_late_share)) return size();
    late_.reset();
    if (rung_ == 0) return size();
    if (++frames_in_time_ >= try_wait_[rung_]) {
        const std::size_t from = rung_;
        move_to(rung_ - 1);
        tried_from_ = from;
        frames_since_try_ = 0;
    }
    return size();
}

DrawingSize DrawingSizeController::frame_drawn(double drawing_ms) {
    if (late_or_uncounted(drawing_ms, target_ms_)) return size();
    late_.reset();
    if (rung_ == 0) return size();
    // This frame's time bounds what its pixels cost, whatever the step down saw: a scene's cost
    // changes with the scene.
    const double frame_pixel_ms = drawing_ms / pixels_of(rung_);
    const double pixel_ms = cost_ ? std::min(cost_->pixel_ms, frame_pixel_ms) : frame_pixel_ms;
    const double above_ms = drawing_ms + pixel_ms * (pixels_of(rung_ - 1) - pixels_of(rung_));
    if (above_ms <= target_ms_ * share_to_step_up) {
        if (++margin_frames_ >= frames_of_margin_to_step_up) move_to(rung_ - 1);
    } else {
        margin_frames_ = 0;
    }
    return size();
}

}  // namespace brelvik
