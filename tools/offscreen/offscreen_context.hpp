// A desktop GL context without a window or X server: SDL's offscreen driver over EGL.
#pragma once

#include <optional>

#include "gl/gl_functions.hpp"
#include "sdl/window_context.hpp"

namespace brelvik::offscreen {

class OffscreenContext {
public:
    // Throws a FatalError with SDL's reason when no context can be made.
    OffscreenContext();
    ~OffscreenContext();
    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;

    void make_current() { surface_->make_current(); }

private:
    // Made after SDL's start and released before its end.
    std::optional<sdl::WindowContext> surface_;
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
