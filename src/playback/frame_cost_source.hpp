// What each frame's drawing costs, told to the drawing-size controller: not the time a paced
// present spends waiting for the display.
#pragma once

#include <chrono>
#include <optional>

#include "drawing_size.hpp"
#include "gl/gl_functions.hpp"
#include "playback/drawing_size_controller.hpp"
#include "playback/gpu_frame_timer.hpp"

namespace brelvik {

class FrameCostSource {
public:
    using Clock = std::chrono::steady_clock;

    // How the cost is known, best first. The GPU's timer queries read a frame or two late, never
    // waiting; a fence after the drawing, waited for before the present, gives the time until
    // the drawing is done, at the price of the overlap of the CPU and the GPU; the time between
    // presentations says only whether frames were missed, when the display paces them; so does
    // the time between the browser's animation frames, which come at the display's pace with
    // rounded times, told as each frame begins.
    enum class Means { gpu_timer, fence, display_paced, animation_frames };

    // The best means that the current context offers and can be trusted with.
    static Means best_means();

    // Needs a current context with the players' table loaded; the controller outlives it. Where
    // the GPU can be disjoint (WebGL's timer queries), the timer drops what such a GPU measured.
    FrameCostSource(DrawingSizeController& sizes, Means means, bool timer_can_be_disjoint = false);
    FrameCostSource(const FrameCostSource&) = delete;
    FrameCostSource& operator=(const FrameCostSource&) = delete;

    // Just before a frame's drawing at the controller's size; now by the caller's clock, the
    // animation frame's time for the page.
    void drawing_begun(Clock::time_point now);
    // When all of the frame's drawing has been issued, before its present: ends the timer query,
    // or waits until the drawing is done (at most longest_fence_wait).
    void drawing_issued();
    // The frame was presented: drawn_at read after drawing_issued, before the present, and
    // presented_at after it.
    void frame_presented(Clock::time_point drawn_at, Clock::time_point presented_at);

    // The next frame is the first of a new run: the time since the last one is no frame's.
    void pacing_restarted() { last_begun_.reset(); }

    Means means() const { return means_; }

    // A drawing that takes longer counts as this long: late whatever the display, and no wait on
    // a GPU that has stopped lasts longer.
    static constexpr std::chrono::milliseconds longest_fence_wait{250};

private:
    DrawingSizeController& sizes_;
    Means means_;
    std::optional<GpuFrameTimer> timer_;
    std::optional<Clock::time_point> begun_;
    std::optional<Clock::time_point> last_begun_;
    std::optional<Clock::time_point> last_presented_;
};

}  // namespace brelvik
