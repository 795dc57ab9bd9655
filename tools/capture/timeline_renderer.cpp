// Offline drawing of the timeline.
#include "capture/timeline_renderer.hpp"

#include "gl/player_functions.hpp"
#include "timeline.hpp"

namespace brelvik::capture {

TimelineRenderer::TimelineRenderer(int width, int height, const tavolune::ShaderFolder& folder,
                                   const tavolune::FractalsKeys& keys)
    : target_(width, height, offscreen::largest_sample_count()),
      scenes_((prepare_drawing(width, height), build_demo_scenes(folder))) {
    scenes_.fractals.set_keys(keys);
}

void TimelineRenderer::render(float elapsed_ms) {
    target_.bind_for_drawing();
    draw_timeline_frame(elapsed_ms, scenes_.balls, scenes_.fractals);
    // glFinish blocks until the GPU has carried out every drawing command, so the frame is
    // complete when render returns.
    gl::player_api.glFinish();
}

}  // namespace brelvik::capture
