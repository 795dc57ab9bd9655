// The shared offscreen context of the GL tests.
#include "gl_context.hpp"

#include <memory>
#include <stdexcept>
#include <string>

#include "offscreen_context.hpp"

namespace brelvik::testing {

TestEntryPoints test_gl;

gl::Resolver context_resolver() { return capture::OffscreenContext::resolver(); }

void use_gl_context() {
    // Made once and kept to the end of the process: the test binaries exit without tearing down
    // SDL.
    static capture::OffscreenContext* const context = new capture::OffscreenContext;
    context->make_current();
    gl::load_entry_points(gl::api, context_resolver());
#define BRELVIK_TEST_GL_LOAD(name) \
    test_gl.name = reinterpret_cast<decltype(test_gl.name)>(context_resolver()(#name));
    BRELVIK_TEST_GL_ENTRY_POINTS(BRELVIK_TEST_GL_LOAD)
#undef BRELVIK_TEST_GL_LOAD
}

OffscreenTarget::OffscreenTarget(int width, int height) : width_(width), height_(height) {
    test_gl.glGenFramebuffers(1, &framebuffer_);
    test_gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    test_gl.glGenRenderbuffers(1, &colour_);
    test_gl.glBindRenderbuffer(GL_RENDERBUFFER, colour_);
    test_gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    test_gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                      colour_);
    if (test_gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        throw std::runtime_error("the test framebuffer is incomplete");
    }
}

OffscreenTarget::~OffscreenTarget() {
    test_gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    test_gl.glDeleteRenderbuffers(1, &colour_);
    test_gl.glDeleteFramebuffers(1, &framebuffer_);
}

std::vector<std::uint8_t> OffscreenTarget::read_pixels() const {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width_) * height_ * 4);
    test_gl.glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

}  // namespace brelvik::testing
