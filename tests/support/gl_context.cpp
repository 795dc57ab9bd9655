// The shared offscreen context of the GL tests.
#include "gl_context.hpp"

#include <SDL.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace brelvik::testing {

TestEntryPoints test_gl;

gl::Resolver context_resolver() {
    return {[](void*, const char* name) { return SDL_GL_GetProcAddress(name); }, nullptr};
}

namespace {

struct Context {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
};

// Created once and kept until the process ends: the test binaries exit without tearing down SDL.
Context& shared_context() {
    static Context context = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        if (SDL_Init(SDL_INIT_VIDEO) != 0) throw std::runtime_error(SDL_GetError());
        SDL_GL_ResetAttributes();
        Context made;
        made.window = SDL_CreateWindow("brelvik-test", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (made.window == nullptr) throw std::runtime_error(SDL_GetError());
        made.context = SDL_GL_CreateContext(made.window);
        if (made.context == nullptr) throw std::runtime_error(SDL_GetError());
        return made;
    }();
    return context;
}

}  // namespace

void use_gl_context() {
    Context& context = shared_context();
    SDL_GL_MakeCurrent(context.window, context.context);
    gl::load_entry_points(gl::api, context_resolver());
#define BRELVIK_TEST_GL_LOAD(name) \
    test_gl.name = reinterpret_cast<decltype(test_gl.name)>(SDL_GL_GetProcAddress(#name));
    BRELVIK_TEST_GL_ENTRY_POINTS(BRELVIK_TEST_GL_LOAD)
#undef BRELVIK_TEST_GL_LOAD
}

OffscreenTarget::OffscreenTarget(int width, int height) : width_(width), height_(height) {
    test_gl.glGenFramebuffers(1, &framebuffer_);
    test_gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    test_gl.glGenRenderbuffers(1, &colour_);
    test_gl.glBindRenderbuffer(GL_RENDERBUFFER, colour_);
    test_gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    test_gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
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
