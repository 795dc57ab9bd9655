// The window's own framebuffer, as its pixel format made it.
#include "gl_toolkit/window_framebuffer.hpp"

#include "gl/player_functions.hpp"

namespace brelvik::gl_toolkit {

bool default_framebuffer_has_one_sample() {
    gl::player_api.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GLint sample_buffers = 0;
    gl::player_api.glGetIntegerv(GL_SAMPLE_BUFFERS, &sample_buffers);
    return sample_buffers == 0;
}

}  // namespace brelvik::gl_toolkit
