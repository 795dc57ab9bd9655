// The drawing-size controller's rules.
#include "playback/drawing_size_controller.hpp"

#include <algorithm>

namespace brelvik {

namespace {

constexpr double slowest_interval_ms = 1000.0 / 30.0;
constexpr double share_after_step_down = 0.8;
constexpr double share_to_step_up = 0.7;

double pixels_of(std::size_t rung) {
    return static_cast<double>(drawing_size_ladder[rung].pixels());
}

}  // namespace

DrawingSizeController::DrawingSizeController(double display_interval_ms)
    : target_ms_(std::min(display_interval_ms > 0.0 ? display_interval_ms : slowest_interval_ms,
                          slowest_interval_ms)) {}

void DrawingSizeController::move_to(std::size_t rung) {
    rung_ = rung;
    late_.reset();
    margin_frames_ = 0;
    settling_ = true;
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
    if (rung == rung_) return;
    stepped_from_ = rung_;
    stepped_from_ms_ = cost_ms;
    cost_ = cost;
    move_to(rung);
}

DrawingSize DrawingSizeController::frame_drawn(double drawing_ms) {
    if (settling_) {
        settling_ = false;
        return size();
    }
    if (drawing_ms > target_ms_) {
        margin_frames_ = 0;
        if (!late_) {
            late_ = drawing_ms;
            return size();
        }
        const double cost_ms = std::min(*late_, drawing_ms);
        late_.reset();
        step_down(cost_ms);
        return size();
    }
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
