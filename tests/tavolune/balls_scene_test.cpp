// The balls scene's frame: six fixed calls, then the table push by type and name.
#include "tavolune/balls_scene.hpp"

#include <gtest/gtest.h>

#include "support/fixture_shaders.hpp"
#include "support/gl_call_text.hpp"
#include "support/gl_context.hpp"
#include "support/recording_gl.hpp"
#include "tavolune/balls_overwrites.hpp"
#include "tavolune/fractals_keys.hpp"

namespace brelvik::tavolune {
namespace {

using gl::player_api;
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

// This shader has no width or height uniform, so both locations are -1. Its only other row is a
// block member, which has no plain uniform location.
constexpr const char* without_width_and_height = R"(#version 330
uniform float ms;
layout(std140) uniform Block { float blockunit; };
out vec4 colour;
void main() { colour = vec4(ms * blockunit); }
)";

BallsScene scene_from(const char* fragment) { return BallsScene(testing::build_program(fragment)); }

// The buffer is pre-filled with -99 so that a component GL did not write stands out, then it is
// trimmed to count.
std::vector<float> uniform_values(GLuint program, const char* name, int count) {
    std::vector<float> values(4, -99.0f);
    gl::player_api.glGetUniformfv(program, gl::api.glGetUniformLocation(program, name),
                                  values.data());
    values.resize(static_cast<std::size_t>(count));
    return values;
}

class BallsSceneTest : public testing::GlTest {};

TEST_F(BallsSceneTest, DrawsThenPushesEachRowByTheNamingRule) {
    const BallsScene scene = scene_from(naming_rule_fixture);
    const gl_toolkit::ShaderProgram& shader = scene.shader();
    // The program id is rendered the way the recorder renders arguments, so the expected strings
    // compare equal.
    const std::string p = testing::argument_text(shader.program());
    // Recording starts after the scene is built, so only draw's calls are logged.
    testing::RecordingGl recording;
    scene.draw(1234.0f, 1920.0f, 1080.0f);

    // The six fixed calls, in order: use the program, set width and height, clear the colour
    // buffer (0x4000 is GL_COLOR_BUFFER_BIT), set ms, then draw 6 vertices as GL_TRIANGLES (4).
    std::vector<std::string> expected = {
        "glUseProgram(" + p + ")",
        "glUniform1f(" + std::to_string(shader.width_location()) + ", 1920)",
        "glUniform1f(" + std::to_string(shader.height_location()) + ", 1080)",
        "glClear(0x4000)",
        "glUniform1f(" + std::to_string(shader.ms_location()) + ", 1234)",
        "glDrawArrays(4, 0, 6)",
    };
    // float_text spells 1.3f with the same digits the recorder prints.
    const std::string vec3_values = ", 1, 1, " + float_text(1.3f) + ")";
    // The expected pushes follow the order of shader.uniforms(). vec3 rows get glUniform3f with
    // (1, 1, 1.3). Other names ending in lowercase "unit" get glUniform1f with 1, whatever their
    // type. ms, width, height and sizeUnit (capital U) get no push.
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
    // There are ten rows: nine default-block uniforms plus the block member blockunit.
    EXPECT_EQ(shader.uniforms().size(), 10u);

    // What the next frame draws with.
    const GLuint program = shader.program();
    EXPECT_EQ(uniform_values(program, "tint", 3), (std::vector<float>{1.0f, 1.0f, 1.3f}));
    EXPECT_EQ(uniform_values(program, "colourunit", 3), (std::vector<float>{1.0f, 1.0f, 1.3f}));
    EXPECT_EQ(uniform_values(program, "speedunit", 1), std::vector<float>{1.0f});
    // sizeUnit is never pushed, so it keeps its initialiser of 0.5.
    EXPECT_EQ(uniform_values(program, "sizeUnit", 1), std::vector<float>{0.5f});
    // offsetunit is a vec2, so the float push is rejected and it stays at its default of zero.
    EXPECT_EQ(uniform_values(program, "offsetunit", 2), (std::vector<float>{0.0f, 0.0f}));
    GLint count = 0;
    gl::player_api.glGetUniformiv(program, gl::api.glGetUniformLocation(program, "countunit"),
                                  &count);
    EXPECT_EQ(count, 7) << "GL rejects a float for an int; the push goes on";
    // ms and width hold the values from draw's fixed calls.
    EXPECT_EQ(uniform_values(program, "ms", 1), std::vector<float>{1234.0f});
    EXPECT_EQ(uniform_values(program, "width", 1), std::vector<float>{1920.0f});
}

TEST_F(BallsSceneTest, ARowAtMinusOneIsSkippedWhenWidthAndHeightAreMinusOneToo) {
    const BallsScene scene = scene_from(without_width_and_height);
    // This is asserted because the expected count below depends on width being -1.
    ASSERT_EQ(scene.shader().width_location(), -1);
    testing::RecordingGl recording;
    scene.draw(5.0f, 1920.0f, 1080.0f);
    // The six calls are the fixed frame alone. blockunit, a block member at location -1, adds
    // none.
    EXPECT_EQ(recording.calls().size(), 6u) << "the block member's row writes nothing";
}

TEST_F(BallsSceneTest, AnEmptyTableMakesOnlyTheSixCalls) {
    // The shader has no uniforms at all. The fixed calls are still made, and the recorder shows
    // them at location -1.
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

// A track of the balls' keys is written after the table, at the frame's scene time, and only then.
TEST_F(BallsSceneTest, ItsTracksAreWrittenAfterTheTableAtTheScenesTime) {
    BallsScene scene = scene_from(R"(#version 330
uniform float ms;
uniform float glow = 0.5;
uniform float speedunit;
out vec4 colour;
void main() { colour = vec4(ms * glow * speedunit); }
)");
    SceneKeys keys;
    // The track runs linearly from 0 at 0 ms to 2 at 1000 ms and is then held, giving 0.5 at 250
    // ms and 1.5 at 750 ms.
    keys.tracks.push_back(
        {TrackInput::time, {{0.0f, 0.0f, Curve::linear}, {1000.0f, 2.0f, Curve::hold}}, "glow"});
    scene.set_keys(keys);
    const GLint glow = gl::api.glGetUniformLocation(scene.shader().program(), "glow");
    testing::RecordingGl recording;
    scene.draw(250.0f, 1920.0f, 1080.0f);
    // The eight calls are the six fixed ones, speedunit's push from the table, and then the
    // track's write to glow.
    ASSERT_EQ(recording.calls().size(), 8u);
    EXPECT_EQ(recording.calls()[7], "glUniform1f(" + std::to_string(glow) + ", 0.5)");
    // Only the tracks are written here, and they land in the same recording.
    scene.write_parameters_after(750.0f);
    EXPECT_EQ(recording.calls().back(), "glUniform1f(" + std::to_string(glow) + ", 1.5)");
    EXPECT_EQ(uniform_values(scene.shader().program(), "glow", 1), std::vector<float>{1.5f});
}

// The maker's vec3 and "...unit" float that the scene writes over are noted, once each, where what
// the shader gives differs from what the scene writes; the shipped values are not.
TEST_F(BallsSceneTest, OnlyUniformsWhoseOwnValuesTheSceneOverwritesAreNoted) {
    // light_direction and blendunit already start at what the scene writes, and glow is not
    // written by the table, so only grade (default zero) and sizeunit (0.5 rather than 1) should
    // be noted.
    const BallsScene scene = scene_from(R"(#version 330
uniform float ms;
uniform vec3 light_direction = vec3(1.0, 1.0, 1.3);
uniform float blendunit = 1.0;
uniform vec3 grade;
uniform float sizeunit = 0.5;
uniform float glow = 0.5;
out vec4 colour;
void main() { colour = vec4(light_direction * blendunit + grade * sizeunit * glow, ms); }
)");
    const std::vector<OverwrittenUniform> noted = overwritten_uniforms(scene);
    ASSERT_EQ(noted.size(), 2u);
    // The test does not rely on the order of the notes, so it picks each one by name.
    const OverwrittenUniform& grade = noted[0].uniform == "grade" ? noted[0] : noted[1];
    const OverwrittenUniform& size = noted[0].uniform == "grade" ? noted[1] : noted[0];
    EXPECT_EQ(grade.uniform, "grade");
    EXPECT_EQ(
        grade.note,
        "tav-balls.frag: the balls scene writes (1, 1, 1.3) to every vec3 uniform after every "
        "frame, so grade shows its own value on the first frame only: make it a const vec3, "
        "or use float uniforms driven by tracks in tav-balls.keys");
    EXPECT_EQ(size.uniform, "sizeunit");
    EXPECT_NE(size.note.find("writes 1 to sizeunit"), std::string::npos) << size.note;
    // After a frame the scene's own writes are what the program holds: nothing to note then, so
    // the note is asked for before the first frame.
    scene.draw(0.0f, 16.0f, 9.0f);
    EXPECT_EQ(overwritten_uniforms(scene), std::vector<OverwrittenUniform>{});
}

}  // namespace
}  // namespace brelvik::tavolune
