// The drawing size that keeps the frame rate: fewer pixels when frames are late, more with margin.
#pragma once

#include <cstddef>
#include <optional>

#include "playback/drawing_size_ladder.hpp"

namespace brelvik {

class DrawingSizeController {
public:
    // A frame is due every display interval; at least 30 frames a second whatever the display.
    explicit DrawingSizeController(double display_interval_ms);

    // One frame drawn at size(), and how long its drawing took; the size for the next frame.
    // Two late frames in a row step down at once, to the largest rung that puts the faster of them
    // (one late frame may be a shader compiled on its first draw, not the size's cost) within 80%
    // of the target. The first step takes the time as paid per pixel; a second one, having seen two
    // sizes, parts the time into what every frame pays whatever its size and what each pixel adds,
    // so that it lands where the first could not. A step up is one rung, after 90 frames in a row
    // in which the rung above (this frame's time and the pixels it adds) would have taken at most
    // 70% of the target: the gap between the two shares keeps a size from swinging between two
    // rungs.
    DrawingSize frame_drawn(double drawing_ms);

    DrawingSize size() const { return drawing_size_ladder[rung_]; }
    double target_ms() const { return target_ms_; }

    static constexpr int frames_of_margin_to_step_up = 90;

private:
    void move_to(std::size_t rung);
    void step_down(double cost_ms);

    // A frame's time as a part that every frame pays and a part per pixel.
    struct Cost {
        double fixed_ms;
        double pixel_ms;
    };

    double target_ms_;
    std::size_t rung_ = 0;
    // The rung and the time that the last step down left, and what the time was then seen to be.
    std::optional<std::size_t> stepped_from_;
    double stepped_from_ms_ = 0.0;
    std::optional<Cost> cost_;
    std::optional<double> late_;
    int margin_frames_ = 0;
    // The first frame at a new size pays for the change: it is not counted.
    bool settling_ = false;
};

}  // namespace brelvik
