// A desktop GL context without a window or X server: SDL's offscreen driver over EGL.
#pragma once

#include <SDL.h>

#include "gl_functions.hpp"

namespace brelvik::offscreen {

class OffscreenContext {
public:
    // Throws std::runtime_error with SDL's reason when no context can be made.
    OffscreenContext();
    ~OffscreenContext();
    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;

    void make_current();
    static gl::Resolver resolver();

private:
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
};

// An offscreen context made current, with both entry-point tables resolved for it before anything
// else is built on it.
class CurrentOffscreenContext {
public:
    CurrentOffscreenContext();

private:
    OffscreenContext context_;
};

}  // namespace brelvik::offscreen
