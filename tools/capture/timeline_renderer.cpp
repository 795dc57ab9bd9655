// Offline drawing of the timeline.
#include "timeline_renderer.hpp"

#include <stdexcept>

#include "capture_gl.hpp"
#include "gl_toolkit/screen_quad.hpp"
#include "timeline.hpp"

namespace brelvik::capture {

CurrentContext::CurrentContext() {
    context_.make_current();
    gl::load_entry_points(gl::api, OffscreenContext::resolver());
    const std::string missing = load_capture_entry_points(OffscreenContext::resolver());
    if (!missing.empty()) {
        throw std::runtime_error("the GL driver lacks " + missing + ", which capturing needs");
    }
}

DrawingState::DrawingState(const RenderTarget& target) {
    target.bind_for_drawing();
    gl::api.glEnable(GL_MULTISAMPLE);
    gl_toolkit::create_screen_quad(target.width(), target.height());
}

TimelineRenderer::TimelineRenderer(int width, int height)
    : target_(width, height, largest_sample_count()), drawing_state_(target_) {}

void TimelineRenderer::render(float elapsed_ms) {
    target_.bind_for_drawing();
    draw_timeline_frame(elapsed_ms, balls_, fractals_);
    capture_gl.glFinish();
}

}  // namespace brelvik::capture
