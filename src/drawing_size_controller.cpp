// The drawing-size controller's rules.
#include "drawing_size_controller.hpp"

#include <algorithm>

namespace brelvik {

namespace {

constexpr double slowest_interval_ms = 1000.0 / 30.0;
constexpr double share_after_step_down = 0.8;
constexpr double share_to_step_up = 0.7;

// The time that drawing ms at from would take at to: drawing is paid per pixel.
double scaled(double ms, std::size_t from, std::size_t to) {
    // Time scales linearly with the pixel ratio: 20 ms on a rung of 2,000,000 pixels becomes 10 ms
    // on a rung of 1,000,000.
    return ms * static_cast<double>(drawing_size_ladder[to].pixels()) /
           static_cast<double>(drawing_size_ladder[from].pixels());
}

}  // namespace

// The target never exceeds 33.33 ms: 60 Hz gives 16.67 ms, 24 Hz is capped at 33.33 ms, and an
// interval of 0 or less falls back to 33.33 ms.
DrawingSizeController::DrawingSizeController(double display_interval_ms)
    : target_ms_(std::min(display_interval_ms > 0.0 ? display_interval_ms : slowest_interval_ms,
                          slowest_interval_ms)) {}

void DrawingSizeController::move_to(std::size_t rung) {
    rung_ = rung;
    late_.reset();
    margin_frames_ = 0;
    settling_ = true;
}

DrawingSize DrawingSizeController::frame_drawn(double drawing_ms) {
    if (settling_) {
        settling_ = false;
        return size();
    }
    const std::size_t smallest = drawing_size_ladder.size() - 1;
    if (drawing_ms > target_ms_) {
        margin_frames_ = 0;
        if (!late_) {
            late_ = drawing_ms;
            return size();
        }
        // The faster of the two late frames counts as the cost, so one outlier cannot deepen the
        // step. With a 16.67 ms target, the loop stops at the first rung where that cost scales to
        // 13.33 ms or less, or at the last rung.
        const double cost = std::min(*late_, drawing_ms);
        std::size_t rung = rung_;
        while (rung < smallest && scaled(cost, rung_, rung) > target_ms_ * share_after_step_down)
            ++rung;
        if (rung != rung_) move_to(rung);
        late_.reset();
        return size();
    }
    late_.reset();
    if (rung_ > 0 && scaled(drawing_ms, rung_, rung_ - 1) <= target_ms_ * share_to_step_up) {
        if (++margin_frames_ >= frames_of_margin_to_step_up) move_to(rung_ - 1);
    } else {
        margin_frames_ = 0;
    }
    return size();
}

}  // namespace brelvik
