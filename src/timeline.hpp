// The demo's fixed timeline: which scene a frame draws, with which time, and when the run ends.
#pragma once

#include <chrono>

namespace brelvik {

inline constexpr float demo_end_ms = 30000.0f;
inline constexpr float scene_switch_ms = 12000.0f;
inline constexpr float close_request_ms = 100000.0f;
inline constexpr float frame_width = 1920.0f;
inline constexpr float frame_height = 1080.0f;

// Whole milliseconds since the start, as a float: whole seconds times 1000 plus the whole
// milliseconds of the rest, so the sub-millisecond part is dropped before the conversion.
// A negative difference is a fatal error.
float elapsed_ms(std::chrono::nanoseconds since_start);

enum class SceneKind { balls, fractals };

struct SceneFrame {
    SceneKind scene;
    float scene_ms;
};

// The scene a frame draws for an elapsed time, and the time that scene is given.
SceneFrame scene_for(float elapsed);

enum class WindowEvent { close_request, other };

// Draws the frame of an elapsed time with the scene that the timeline shows then.
template <typename Balls, typename Fractals>
void draw_timeline_frame(float elapsed, const Balls& balls, const Fractals& fractals) {
    const SceneFrame frame = scene_for(elapsed);
    if (frame.scene == SceneKind::balls) {
        balls.draw(frame.scene_ms, frame_width, frame_height);
    } else {
        fractals.draw(frame.scene_ms, frame_width, frame_height);
    }
}

// Plays the timeline from now until the first presented frame whose elapsed time is the end of the
// demo or more. Platform gives now() (a steady clock), pump(handler) and present(); each scene
// gives draw(ms, width, height). The clock is read here, after everything has been built, so
// loading and compiling take nothing off the timeline.
template <typename Platform, typename Balls, typename Fractals>
void play_timeline(Platform& platform, const Balls& balls, const Fractals& fractals) {
    const auto start = platform.now();
    float elapsed = elapsed_ms(platform.now() - start);
    while (elapsed < demo_end_ms) {
        elapsed = elapsed_ms(platform.now() - start);
        platform.pump([&elapsed](WindowEvent event) {
            if (event == WindowEvent::close_request) elapsed = close_request_ms;
        });
        draw_timeline_frame(elapsed, balls, fractals);
        platform.present();
    }
}

}  // namespace brelvik
