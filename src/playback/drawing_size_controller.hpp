// The drawing size that keeps the frame rate: fewer pixels when frames are late, more with margin.
#pragma once

#include <array>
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

    // One frame presented at size(), where all that is known of it is the time since the last
    // presentation, paced by the display: animation-frame timestamps, or a present that waits for
    // the vertical blank. Such a time is never shorter than the interval, and rounded, so it tells
    // only whether frames were missed. Two frames in a row that missed a blank (more than one and a
    // half intervals) step down as above. A step up cannot be seen to fit, so it is tried: after
    // frames_in_time_to_try_up frames in a row on time, one rung up. A try that is stepped down
    // again within frames_to_judge_a_try frames waits twice as long before the next try from the
    // same rung, up to 16 times, so a size that does not fit costs a missed frame now and then, not
    // a swing.
    DrawingSize frame_presented(double interval_ms);

    // The window was resized or went fullscreen or back: the frames around the change pay for it,
    // not for the size, so the next frames_after_a_display_change are not counted, and what was
    // learned of the cost, which the window's size changes, is forgotten.
    void display_changed();

    DrawingSize size() const { return drawing_size_ladder[rung_]; }
    double target_ms() const { return target_ms_; }

    static constexpr int frames_of_margin_to_step_up = 90;
    static constexpr int frames_in_time_to_try_up = 180;
    static constexpr int frames_to_judge_a_try = 120;
    static constexpr int frames_after_a_display_change = 30;

private:
    void move_to(std::size_t rung);
    void step_down(double cost_ms);
    // The common part of both kinds of frame: whether it is counted, and a late one's step down.
    // True when the frame was late or not counted, and so is done with.
    bool late_or_uncounted(double ms, double late_after_ms);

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
    // The first frame at a new size pays for the change: it is not counted; nor are those after a
    // change of the display.
    int uncounted_frames_ = 0;
    // Paced frames: how long frames have been on time, how long each rung waits before it tries
    // the one above, and the try under way, if any: the rung it left and the frames since.
    int frames_in_time_ = 0;
    std::array<int, drawing_size_ladder.size()> try_wait_{};
    std::optional<std::size_t> tried_from_;
    int frames_since_try_ = 0;
};

}  // namespace brelvik
