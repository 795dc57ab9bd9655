// The demo's fixed timeline: which scene a frame draws, with which time, and when the run ends.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "drawing_size.hpp"
#include "frame_size.hpp"
#include "platform/frame_platform.hpp"
#include "platform/window_event.hpp"

namespace brelvik {

inline constexpr float demo_end_ms = 30000.0f;
// The last whole millisecond that the demo shows.
inline constexpr float demo_last_ms = demo_end_ms - 1.0f;
inline constexpr float scene_switch_ms = 12000.0f;
inline constexpr float close_request_ms = 100000.0f;

// The display rate that every player takes where it cannot learn the display's own: most displays
// have it. A still is defined at it (the frame that such a display shows then, after the frame one
// refresh earlier), so the capture's default rate, the preview's frame steps and the page's stills
// agree; the drawing-size controllers aim at its interval where the display gives no rate.
inline constexpr double assumed_display_hz = 60.0;
inline constexpr double assumed_display_interval_ms = 1000.0 / assumed_display_hz;
// The longest time that a still, a capture or a page may ask for: an hour. Beyond it a request is a
// typing slip, and honouring it would only hang or exhaust memory.
inline constexpr int longest_request_ms = 3'600'000;

// Whole milliseconds since the start, as a float: whole seconds times 1000 plus the whole
// milliseconds of the rest, so the sub-millisecond part is dropped before the conversion.
// A negative difference is a fatal error.
float elapsed_ms(std::chrono::nanoseconds since_start);

enum class SceneKind { balls, fractals };

// A scene and the time on its own clock.
struct SceneTime {
    SceneKind scene;
    float scene_ms;
};

// The scene a frame draws for an elapsed time, and the time that scene is given.
SceneTime scene_for(float elapsed);

// The time of the frame that a still at at_ms needs drawn before it on a display of fps Hz: the
// scenes write their parameters after the draw, so a frame shows those of the frame one refresh
// earlier. None at 0 ms, where the demo's first frame has no frame before it either.
std::optional<float> frame_before_still(float at_ms, double fps);

// The whole millisecond that frame index of a capture at fps shows: index x 1000 / fps, rounded.
// The preview's frame steps keep to the same grid at assumed_display_hz.
float frame_time_ms(std::int64_t index, double fps);

// Draws the frame of an elapsed time with the scene that the timeline shows then, at the frame's
// size or at a smaller one, which the scene is given as its width and height (the viewport is the
// caller's).
template <typename Balls, typename Fractals>
void draw_timeline_frame(float elapsed, const Balls& balls, const Fractals& fractals,
                         DrawingSize size = full_drawing_size) {
    const float width = static_cast<float>(size.width);
    const float height = static_cast<float>(size.height);
    const SceneTime time = scene_for(elapsed);
    if (time.scene == SceneKind::balls) {
        balls.draw(time.scene_ms, width, height);
    } else {
        fractals.draw(time.scene_ms, width, height);
    }
}

// What a still needs before it is drawn: the scene it shows and, when the frame one refresh earlier
// lies in that scene too, that frame's scene time, whose parameter writes the still shows. Without
// it (at 0 ms, or just past the scene switch) the still shows its program's initial values, as the
// scene's first frame in the demo does.
struct StillPreparation {
    SceneKind scene;
    std::optional<float> parameters_after_ms;
};
StillPreparation still_preparation(float at_ms, double refresh_hz = assumed_display_hz);

// Draws the still of a time, at the frame's size or a smaller one (the viewport is the caller's):
// the scene of the still is left as the frame before leaves it, without drawing that frame, then
// the still is drawn. Each scene gives write_parameters_after(scene_ms); restore_initial_values
// (called with the still's SceneKind) puts that scene's program back to its initial values.
template <typename Balls, typename Fractals, typename RestoreInitialValues>
void draw_still(float at_ms, const Balls& balls, const Fractals& fractals,
                RestoreInitialValues&& restore_initial_values,
                double refresh_hz = assumed_display_hz, DrawingSize size = full_drawing_size) {
    const StillPreparation still = still_preparation(at_ms, refresh_hz);
    if (!still.parameters_after_ms) {
        restore_initial_values(still.scene);
    } else if (still.scene == SceneKind::balls) {
        balls.write_parameters_after(*still.parameters_after_ms);
    } else {
        fractals.write_parameters_after(*still.parameters_after_ms);
    }
    draw_timeline_frame(at_ms, balls, fractals, size);
}

// The elapsed time of the frame that begins now, from the start on the platform's clock (since its
// epoch): the clock, then the pump, where an event for which ends(event) holds forces the
// close-request time.
template <FramePlatform Platform, typename Ends>
float frame_elapsed_ms(Platform& platform, std::chrono::nanoseconds start, Ends&& ends) {
    float elapsed = elapsed_ms(platform.now().time_since_epoch() - start);
    platform.pump([&elapsed, &ends](WindowEvent event) {
        if (ends(event)) elapsed = close_request_ms;
    });
    return elapsed;
}

// The demo's end: a close request. Every key, the watch mode's end keys among them, is ignored.
inline bool ends_demo(WindowEvent event) { return event == WindowEvent::close_request; }

}  // namespace brelvik
