// The full-screen quad: its calls, the state it leaves, and the pixels it covers.
#include "gl_toolkit/screen_quad.hpp"

#include <gtest/gtest.h>

#include "gl/player_functions.hpp"
#include "gl_toolkit/render_target.hpp"
#include "gl_toolkit/shader_program.hpp"
#include "support/fixture_shaders.hpp"
#include "support/gl_context.hpp"
#include "support/recording_gl.hpp"

namespace brelvik::gl_toolkit {
namespace {

using gl::player_api;

class ScreenQuadTest : public testing::GlTest {};

TEST_F(ScreenQuadTest, MakesItsGlCallsInOrder) {
    // Made before the quad, so the recorder holds every call the quad makes and nothing earlier.
    // Its text writes names in decimal and enums in hex, as the expected list shows.
    testing::RecordingGl recording;
    const ScreenQuad quad = create_screen_quad(1920, 1080);
    // GL picks the names, so they are read back from the quad and built into the expected text
    // rather than fixed in advance.
    const std::string b = std::to_string(quad.vbo);
    const std::string a = std::to_string(quad.vao);
    // The buffer is filled while bound, then unbound before the vertex array exists. It is bound
    // again inside the array so that the attribute records it. The size 72 is the 18 floats read
    // back below at 4 bytes each, and the stride 12 is three floats per vertex.
    const std::vector<std::string> expected = {
        "glGenBuffers(1, pointer)",
        "glBindBuffer(0x8892, " + b + ")",
        "glBufferData(0x8892, 72, pointer, 0x88e4)",
        "glBindBuffer(0x8892, 0)",
        "glGenVertexArrays(1, pointer)",
        "glBindVertexArray(" + a + ")",
        "glBindBuffer(0x8892, " + b + ")",
        "glEnableVertexAttribArray(0)",
        "glVertexAttribPointer(0, 3, 0x1406, 0, 12, null)",
        "glBindBuffer(0x8892, 0)",
        "glViewport(0, 0, 1920, 1080)",
    };
    EXPECT_EQ(recording.calls(), expected);
    // GL never hands out 0 as a generated name, so a nonzero value shows that each object was
    // really created.
    EXPECT_NE(quad.vbo, 0u);
    EXPECT_NE(quad.vao, 0u);
}

TEST_F(ScreenQuadTest, LeavesItsVertexArrayBoundWithAttributeZeroDescribed) {
    const ScreenQuad quad = create_screen_quad(320, 200);
    GLint value = -1;
    // The vertex array is left bound, so a draw straight after creation needs no bind of its own.
    gl::player_api.glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &value);
    EXPECT_EQ(value, static_cast<GLint>(quad.vao));
    // The array buffer binding is back at 0, while attribute 0 still refers to the buffer, as its
    // buffer-binding query below shows.
    gl::player_api.glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &value);
    EXPECT_EQ(value, 0);
    GLint viewport[4] = {};
    gl::player_api.glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ((std::array<GLint, 4>{viewport[0], viewport[1], viewport[2], viewport[3]}),
              (std::array<GLint, 4>{0, 0, 320, 200}));

    // Each row pairs one attribute property with the value it must have. The property streamed in
    // hex names the query that failed.
    struct Attribute {
        GLenum property;
        GLint expected;
    };
    for (const Attribute& attribute :
         {Attribute{GL_VERTEX_ATTRIB_ARRAY_ENABLED, 1}, Attribute{GL_VERTEX_ATTRIB_ARRAY_SIZE, 3},
          Attribute{GL_VERTEX_ATTRIB_ARRAY_TYPE, GL_FLOAT},
          Attribute{GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, 0},
          Attribute{GL_VERTEX_ATTRIB_ARRAY_STRIDE, 12},
          Attribute{GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, static_cast<GLint>(quad.vbo)}}) {
        gl::player_api.glGetVertexAttribiv(0, attribute.property, &value);
        EXPECT_EQ(value, attribute.expected) << std::hex << attribute.property;
    }
    // Preset to a non-null pointer, so a query that writes nothing fails the null check.
    void* offset = reinterpret_cast<void*>(1);
    gl::player_api.glGetVertexAttribPointerv(0, GL_VERTEX_ATTRIB_ARRAY_POINTER, &offset);
    EXPECT_EQ(offset, nullptr);

    // Read from the buffer itself. The data is two triangles of three vertices each, x, y and z
    // per vertex. The first runs upper left, upper right, lower right; the second runs lower left,
    // upper left, lower right. Together they cover the square from -1 to 1 in x and y, with z at
    // 0.
    std::array<float, 18> data{};
    gl::api.glBindBuffer(GL_ARRAY_BUFFER, quad.vbo);
    gl::player_api.glGetBufferSubData(GL_ARRAY_BUFFER, 0, sizeof data, data.data());
    gl::api.glBindBuffer(GL_ARRAY_BUFFER, 0);
    const std::array<float, 18> expected = {-1, 1,  0, 1,  1, 0, 1, -1, 0,
                                            -1, -1, 0, -1, 1, 0, 1, -1, 0};
    EXPECT_EQ(data, expected);
}

TEST_F(ScreenQuadTest, CoversEveryPixelOfTheViewportAndNothingOutsideIt) {
    const ShaderProgram green = testing::build_program(
        "#version 330\nout vec4 c;\nvoid main() { c = vec4(0.0, 1.0, 0.0, 1.0); }\n");
    // A 64 by 48 target, cleared to red below. The quad's viewport is only its lower-left 40 by
    // 30, so 1200 pixels should turn green and the other 1872 stay red.
    const gl_toolkit::RenderTarget target(64, 48, 0);
    target.bind_for_drawing();
    gl::player_api.glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    gl::api.glClear(GL_COLOR_BUFFER_BIT);
    // A viewport smaller than the drawable, anchored at the lower left, as on a smaller window.
    create_screen_quad(40, 30);
    gl::api.glUseProgram(green.program());
    // Six vertices, the two triangles held in the quad's buffer.
    gl::api.glDrawArrays(GL_TRIANGLES, 0, 6);
    std::vector<std::uint8_t> pixels;
    target.read_rgb(pixels);
    gl::player_api.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    int wrong = 0;
    // Rows come top first; the viewport is anchored at the bottom.
    for (int row = 0; row < target.height(); ++row) {
        // y counts from the bottom of the target. Row 0, the first one read, is y 47 at this
        // height.
        const int y = target.height() - 1 - row;
        for (int x = 0; x < target.width(); ++x) {
            // Three bytes per pixel in tightly packed rows. The pixel at x 5 in row 2 starts at
            // byte (2 * 64 + 5) * 3 = 399.
            const std::uint8_t* pixel =
                &pixels[(static_cast<std::size_t>(row) * target.width() + x) * 3];
            const bool inside = x < 40 && y < 30;
            // Only red and green are tested; blue is never looked at.
            const bool green = pixel[0] == 0 && pixel[1] == 255;
            const bool red = pixel[0] == 255 && pixel[1] == 0;
            // A pixel is wrong if it lies inside the viewport and is not green, or outside it and
            // is not red. A quad off by a single pixel in any direction makes the count nonzero.
            if (inside ? !green : !red) ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace brelvik::gl_toolkit
