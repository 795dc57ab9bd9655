// Upload of the full-screen quad.
#include "gl_toolkit/screen_quad.hpp"

namespace brelvik::gl_toolkit {

ScreenQuad create_screen_quad(GLsizei width, GLsizei height) {
    // Two clockwise triangles sharing the top-left to bottom-right diagonal; culling stays off.
    static constexpr GLfloat vertices[18] = {
        -1.0f, 1.0f,  0.0f,  //
        1.0f,  1.0f,  0.0f,  //
        1.0f,  -1.0f, 0.0f,  //
        -1.0f, -1.0f, 0.0f,  //
        -1.0f, 1.0f,  0.0f,  //
        1.0f,  -1.0f, 0.0f,  //
    };
    ScreenQuad quad;
    gl::api.glGenBuffers(1, &quad.vbo);
    gl::api.glBindBuffer(GL_ARRAY_BUFFER, quad.vbo);
    // Uploads all 18 floats: three per vertex for six vertices.
    gl::api.glBufferData(GL_ARRAY_BUFFER, sizeof vertices, vertices, GL_STATIC_DRAW);
    gl::api.glBindBuffer(GL_ARRAY_BUFFER, 0);
    gl::api.glGenVertexArrays(1, &quad.vao);
    gl::api.glBindVertexArray(quad.vao);
    // The buffer is bound again here because glVertexAttribPointer records whichever buffer is
    // bound to GL_ARRAY_BUFFER when it is called.
    gl::api.glBindBuffer(GL_ARRAY_BUFFER, quad.vbo);
    gl::api.glEnableVertexAttribArray(0);
    gl::api.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(GLfloat), nullptr);
    // Unbinding afterwards leaves attribute 0 tied to the quad's buffer, and the vertex array
    // itself stays bound.
    gl::api.glBindBuffer(GL_ARRAY_BUFFER, 0);
    gl::api.glViewport(0, 0, width, height);
    return quad;
}

}  // namespace brelvik::gl_toolkit
