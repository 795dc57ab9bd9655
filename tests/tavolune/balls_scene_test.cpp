// The balls scene's frame: six fixed calls, then the table push by type and name.
#include "tavolune/balls_scene.hpp"

#include <gtest/gtest.h>

#include "support/fixture_shaders.hpp"
#include "support/gl_context.hpp"
#include "support/recording_gl.hpp"

namespace brelvik::tavolune {
namespace {

using offscreen::tool_api;
using testing::float_text;

// Every kind of row the push must tell apart.
constexpr const char* naming_rule_fixture = R"(#version 330
uniform float ms;
uniform float width;
uniform float height;
uniform vec3 tint;
uniform float speedunit;
uniform float sizeUnit = 0.5;
uniform vec3 colourunit;
uniform int countunit = 7;
uniform vec2 offsetunit;
layout(std140) uniform Block { float blockunit; };
out vec4 colour;
void main() {
    colour = vec4(tint * speedunit * sizeUnit + colourunit * float(countunit) + vec3(offsetunit, 0.0)
                  + vec3(ms, width, height) * blockunit, 1.0);
}
)";

constexpr const char* without_width_and_height = R"(#version 330
uniform float ms;
layout(std140) uniform Block { float blockunit; };
out vec4 colour;
void main() { colour = vec4(ms * blockunit); }
)";

BallsScene scene_from(const char* fragment) { return BallsScene(testing::build_program(fragment)); }

std::vector<float> uniform_values(GLuint program, const char* name, int count) {
    std::vector<float> values(4, -99.0f);
    tool_api.glGetUniformfv(program, gl::api.glGetUniformLocation(program, name), values.data());
    values.resize(static_cast<std::size_t>(count));
    return values;
}

class BallsSceneTest : public testing::GlTest {};

TEST_F(BallsSceneTest, DrawsThenPushesEachRowByTheNamingRule) {
    const BallsScene scene = scene_from(naming_rule_fixture);
    const gl_toolkit::ShaderProgram& shader = scene.shader();
    const std::string p = testing::argument_text(shader.program());
    testing::RecordingGl recording;
    scene.draw(1234.0f, 1920.0f, 1080.0f);

    std::vector<std::string> expected = {
        "glUseProgram(" + p + ")",
        "glUniform1f(" + std::to_string(shader.width_location()) + ", 1920)",
        "glUniform1f(" + std::to_string(shader.height_location()) + ", 1080)",
        "glClear(0x4000)",
        "glUniform1f(" + std::to_string(shader.ms_location()) + ", 1234)",
        "glDrawArrays(4, 0, 6)",
    };
    const std::string vec3_values = ", 1, 1, " + float_text(1.3f) + ")";
    for (const gl_toolkit::UniformInfo& row : shader.uniforms()) {
        const std::string at = std::to_string(row.location);
        if (row.name == "tint" || row.name == "colourunit") {
            expected.push_back("glUniform3f(" + at + vec3_values);
        } else if (row.name == "speedunit" || row.name == "countunit" || row.name == "offsetunit" ||
                   row.name == "blockunit") {
            expected.push_back("glUniform1f(" + at + ", 1)");
        }
    }
    EXPECT_EQ(recording.calls(), expected);
    EXPECT_EQ(shader.uniforms().size(), 10u);

    // What the next frame draws with.
    const GLuint program = shader.program();
    EXPECT_EQ(uniform_values(program, "tint", 3), (std::vector<float>{1.0f, 1.0f, 1.3f}));
    EXPECT_EQ(uniform_values(program, "colourunit", 3), (std::vector<float>{1.0f, 1.0f, 1.3f}));
    EXPECT_EQ(uniform_values(program, "speedunit", 1), std::vector<float>{1.0f});
    EXPECT_EQ(uniform_values(program, "sizeUnit", 1), std::vector<float>{0.5f});
    EXPECT_EQ(uniform_values(program, "offsetunit", 2), (std::vector<float>{0.0f, 0.0f}));
    GLint count = 0;
    tool_api.glGetUniformiv(program, gl::api.glGetUniformLocation(program, "countunit"), &count);
    EXPECT_EQ(count, 7) << "GL rejects a float for an int; the push goes on";
    EXPECT_EQ(uniform_values(program, "ms", 1), std::vector<float>{1234.0f});
    EXPECT_EQ(uniform_values(program, "width", 1), std::vector<float>{1920.0f});
}

TEST_F(BallsSceneTest, ARowAtMinusOneIsSkippedWhenWidthAndHeightAreMinusOneToo) {
    const BallsScene scene = scene_from(without_width_and_height);
    ASSERT_EQ(scene.shader().width_location(), -1);
    testing::RecordingGl recording;
    scene.draw(5.0f, 1920.0f, 1080.0f);
    EXPECT_EQ(recording.calls().size(), 6u) << "the block member's row writes nothing";
}

TEST_F(BallsSceneTest, AnEmptyTableMakesOnlyTheSixCalls) {
    const BallsScene scene =
        scene_from("#version 330\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n");
    testing::RecordingGl recording;
    scene.draw(0.0f, 1920.0f, 1080.0f);
    const std::vector<std::string> expected = {
        "glUseProgram(" + testing::argument_text(scene.shader().program()) + ")",
        "glUniform1f(-1, 1920)",
        "glUniform1f(-1, 1080)",
        "glClear(0x4000)",
        "glUniform1f(-1, 0)",
        "glDrawArrays(4, 0, 6)"};
    EXPECT_EQ(recording.calls(), expected);
}

}  // namespace
}  // namespace brelvik::tavolune
