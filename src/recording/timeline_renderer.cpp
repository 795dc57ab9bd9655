// Offline drawing of the timeline.
#include "recording/timeline_renderer.hpp"

#include "gl/player_functions.hpp"
#include "tavolune/scene_program.hpp"
#include "timeline.hpp"

namespace brelvik::recording {

// The target takes the largest sample count available, and each scene receives its keys before any
// drawing.
TimelineRenderer::TimelineRenderer(int width, int height, const tavolune::ShaderFolder& folder,
                                   const keys_file::DemoKeys& keys)
    : target_(width, height, gl_toolkit::largest_sample_count()),
      folder_(folder),
      keys_(keys),
      scenes_(build_demo_scenes(folder)) {
    scenes_.fractals.set_keys(keys_.fractals);
    scenes_.balls.set_keys(keys_.balls);
}

void TimelineRenderer::render(float elapsed_ms) {
    target_.bind_for_drawing();
    draw_timeline_frame(elapsed_ms, scenes_.balls, scenes_.fractals);
    (scene_for(elapsed_ms).scene == SceneKind::balls ? balls_drawn_ : fractals_drawn_) = true;
    // Waits for the drawing to complete before returning.
    gl::player_api.glFinish();
}

void TimelineRenderer::render_still(float at_ms, double fps) {
    target_.bind_for_drawing();
    // A desktop program cannot be told its initial values again: one that has drawn is built anew.
    const auto restore_initial_values = [this](SceneKind scene) {
        if (scene == SceneKind::balls && balls_drawn_) {
            scenes_.balls = tavolune::BallsScene(
                tavolune::build_scene_program(folder_, tavolune::balls_shader_name));
            scenes_.balls.set_keys(keys_.balls);
        } else if (scene == SceneKind::fractals && fractals_drawn_) {
            scenes_.fractals = tavolune::FractalsScene(
                tavolune::build_scene_program(folder_, tavolune::fractals_shader_name));
            scenes_.fractals.set_keys(keys_.fractals);
        }
    };
    draw_still(at_ms, scenes_.balls, scenes_.fractals, restore_initial_values, fps);
    (scene_for(at_ms).scene == SceneKind::balls ? balls_drawn_ : fractals_drawn_) = true;
    gl::player_api.glFinish();
}

}  // namespace brelvik::recording
