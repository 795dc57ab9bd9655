// The demo's fixed timeline: which scene a frame draws, with which time, and when the run ends.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "drawing_size.hpp"
#include "frame_size.hpp"
#include "platform/window_event.hpp"

namespace brelvik {

inline constexpr float demo_end_ms = 30000.0f;
// The last whole millisecond that the demo shows.
inline constexpr float demo_last_ms = demo_end_ms - 1.0f;
inline constexpr float scene_switch_ms = 12000.0f;
inline constexpr float close_request_ms = 100000.0f;

// The display rate that a still is defined at: the still of a time is the frame that a 60 Hz
// display shows then, after the frame one refresh earlier. The capture's default rate, the
// preview's frame steps and the page's stills all use it, so that their stills agree.
inline constexpr double still_refresh_hz = 60.0;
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
// The preview's frame steps keep to the same grid at still_refresh_hz.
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

// One frame of the timeline: the clock, the pump (a close request forces the close-request time),
// the draw and the presentation; the frame's elapsed time.
template <typename Platform, typename TimePoint, typename Balls, typename Fractals>
float timeline_step(Platform& platform, TimePoint start, const Balls& balls,
                    const Fractals& fractals, DrawingSize size = full_drawing_size) {
    float elapsed = elapsed_ms(platform.now() - start);
    platform.pump([&elapsed](WindowEvent event) {
        if (event == WindowEvent::close_request) elapsed = close_request_ms;
    });
    draw_timeline_frame(elapsed, balls, fractals, size);
    platform.present();
    return elapsed;
}

// Plays the timeline from now until the first presented frame whose elapsed time is the end of the
// demo or more. Platform gives now() (a steady clock), pump(handler) and present(); each scene
// gives draw(ms, width, height). The clock is read here, after everything has been built, so
// loading and compiling take nothing off the timeline.
template <typename Platform, typename Balls, typename Fractals>
void play_timeline(Platform& platform, const Balls& balls, const Fractals& fractals) {
    const auto start = platform.now();
    float elapsed = elapsed_ms(platform.now() - start);
    while (elapsed < demo_end_ms) elapsed = timeline_step(platform, start, balls, fractals);
}

}  // namespace brelvik
