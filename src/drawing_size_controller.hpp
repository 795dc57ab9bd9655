// The drawing size that keeps the frame rate: fewer pixels when frames are late, more with margin.
#pragma once

#include <cstddef>
#include <optional>

#include "drawing_size.hpp"

namespace brelvik {

class DrawingSizeController {
public:
    // A frame is due every display interval; at least 30 frames a second whatever the display.
    explicit DrawingSizeController(double display_interval_ms);

    // One frame drawn at size(), and how long its drawing took; the size for the next frame.
    // Two late frames in a row step down at once, to the largest rung that the faster of them,
    // scaled by the rungs' pixels, puts within 80% of the target (one late frame may be a shader
    // compiled on its first draw, not the size's cost). A step up is one rung, after 90 frames in
    // a row in which the rung above would have taken at most 70% of the target: the gap between
    // the two shares keeps a size from swinging between two rungs.
    DrawingSize frame_drawn(double drawing_ms);

    DrawingSize size() const { return drawing_size_ladder[rung_]; }
    double target_ms() const { return target_ms_; }

    static constexpr int frames_of_margin_to_step_up = 90;

private:
    void move_to(std::size_t rung);

    double target_ms_;
    std::size_t rung_ = 0;
    std::optional<double> late_;
    int margin_frames_ = 0;
    // The first frame at a new size pays for the change: it is not counted.
    bool settling_ = false;
};

}  // namespace brelvik
