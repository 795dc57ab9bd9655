// The framebuffer a picture is shown in: a window's own, or one of ours standing in for it.
#pragma once

#include "drawing_size.hpp"
#include "gl/gl_functions.hpp"

namespace brelvik::gl_toolkit {

struct WindowFramebuffer {
    DrawingSize size;
    // A multisampled framebuffer takes a blit only at the source's own size.
    bool one_sample = true;
    // 0 for the window's default framebuffer.
    GLuint name = 0;
};

// Whether the current context's default framebuffer has one sample per pixel, which its pixel
// format fixes for the context's life: asked once, not per frame. Leaves framebuffer 0 bound.
bool default_framebuffer_has_one_sample();

}  // namespace brelvik::gl_toolkit
