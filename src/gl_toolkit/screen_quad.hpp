// The six-vertex quad that covers clip space, drawn by every scene every frame.
#pragma once

#include "gl/gl_functions.hpp"

namespace brelvik::gl_toolkit {

// Not an owner: the buffer and the vertex array live as long as the context and go with it.
struct ScreenQuad {
    GLuint vbo = 0;
    GLuint vao = 0;
};

// Uploads the quad and leaves its vertex array bound (attribute 0, three floats) and the viewport
// at (0, 0, width, height) for the rest of the run; scenes draw six vertices and bind nothing.
ScreenQuad create_screen_quad(GLsizei width, GLsizei height);

}  // namespace brelvik::gl_toolkit
