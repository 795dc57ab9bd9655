// The render target on a real context: the rows it reads back, and what a failed one leaves.
#include "gl_toolkit/render_target.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "support/fixture_shaders.hpp"
#include "support/gl_context.hpp"

namespace brelvik::gl_toolkit {
namespace {

// Each row of pixels its own grey: 40 for GL's bottom row, then 80, 120, ...
constexpr const char* row_shade = R"(#version 330
out vec4 colour;
void main() { colour = vec4(vec3((floor(gl_FragCoord.y) + 1.0) * 40.0 / 255.0), 1.0); }
)";

class RenderTargetTest : public ::testing::Test {
protected:
    void SetUp() override { testing::use_prepared_drawing(); }
};

TEST_F(RenderTargetTest, ReadsBackTheTopRowFirstAndDrawsOverItsWholeSize) {
    const auto program = testing::build_program(row_shade);
    // An even height, so a swap of the two middle rows would show; a width that is not the frame's,
    // so a viewport left at the frame size would show too.
    for (const int samples : {0, largest_sample_count()}) {
        RenderTarget target(3, 4, samples);
        target.bind_for_drawing();
        gl::api.glUseProgram(program.program());
        gl::api.glDrawArrays(GL_TRIANGLES, 0, 6);
        std::vector<std::uint8_t> rgb;
        target.read_rgb(rgb);
        ASSERT_EQ(rgb.size(), 3u * 4 * 3);
        for (int row = 0; row < 4; ++row) {
            for (int column = 0; column < 3; ++column) {
                EXPECT_EQ(rgb[(row * 3 + column) * 3], (4 - row) * 40)
                    << "row " << row << ", column " << column << ", " << samples << " samples";
            }
        }
    }
}

TEST_F(RenderTargetTest, ATargetTheDriverCannotMakeLeavesNoFramebufferBehind) {
    GLint largest = 0;
    gl::player_api.glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &largest);
    const auto live = [] {
        int count = 0;
        for (GLuint name = 1; name < 200; ++name) {
            count += gl::player_api.glIsFramebuffer(name) ? 1 : 0;
            count += gl::player_api.glIsRenderbuffer(name) ? 1 : 0;
        }
        return count;
    };
    const int before = live();
    EXPECT_THROW(RenderTarget(largest + 1, 16, largest_sample_count()), std::runtime_error);
    EXPECT_EQ(live(), before);
}

}  // namespace
}  // namespace brelvik::gl_toolkit
