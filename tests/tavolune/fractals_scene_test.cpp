// The fractals scene: its lookups once at construction, and the keyframed values of each frame.
#include "tavolune/fractals_scene.hpp"

#include <gtest/gtest.h>

#include "support/fixture_shaders.hpp"
#include "support/gl_call_text.hpp"
#include "support/gl_context.hpp"
#include "support/recording_gl.hpp"
#include "tavolune/fractals_table_cases.hpp"

namespace brelvik::tavolune {
namespace {

using gl::player_api;
using testing::float_text;

constexpr const char* parameters_fixture = R"(#version 330
uniform float ms;
uniform float width;
uniform float height;
uniform float juliaXunit;
uniform float juliaYunit;
uniform float phoenixXunit;
uniform float phoenixYunit;
uniform float mixunit;
uniform float otherunit = 3.0;
uniform vec3 tint = vec3(0.25);
out vec4 colour;
void main() {
    colour = vec4(juliaXunit + juliaYunit + phoenixXunit + phoenixYunit + mixunit + otherunit + ms
                  + width + height, tint);
}
)";

gl_toolkit::ShaderProgram program_from(const char* fragment) {
    return testing::build_program(fragment);
}

float uniform_value(GLuint program, const char* name) {
    float values[4] = {-99.0f, -99.0f, -99.0f, -99.0f};  // room for a vector uniform
    gl::player_api.glGetUniformfv(program, gl::api.glGetUniformLocation(program, name), values);
    return values[0];
}

class FractalsSceneTest : public testing::GlTest {};

// Construction must look up the five parameters exactly once, in the order juliaX, juliaY,
// phoenixX, phoenixY, mix, and later draws must reuse those locations without looking anything up
// again.
TEST_F(FractalsSceneTest, LooksUpItsFiveLocationsOnceInOrder) {
    gl_toolkit::ShaderProgram program = program_from(parameters_fixture);
    // Taken before the move, because the program is handed into the scene on the next lines.
    const std::string p = testing::argument_text(program.program());
    // Recording starts only after the build, so it sees the calls the scene's constructor makes
    // and none that building the program made.
    testing::RecordingGl recording;
    const FractalsScene scene(std::move(program));
    const auto lookups = recording.calls_of({"glGetUniformLocation"});
    ASSERT_EQ(lookups.size(), 5u);
    const char* names[] = {"juliaXunit", "juliaYunit", "phoenixXunit", "phoenixYunit", "mixunit"};
    for (std::size_t i = 0; i < 5; ++i) {
        // A prefix check: rfind from position 0 matches only at the start, so the location GL
        // returns after "-> " may be any value.
        EXPECT_EQ(lookups[i].rfind("glGetUniformLocation(" + p + ", \"" + names[i] + "\") -> ", 0),
                  0u)
            << lookups[i];
    }
    // Cleared so that only the two draws' calls are left to inspect.
    recording.clear();
    scene.draw(100.0f, 1920.0f, 1080.0f);
    scene.draw(200.0f, 1920.0f, 1080.0f);
    EXPECT_TRUE(recording.calls_of({"glGetUniformLocation"}).empty());
}

// At 3000 ms the scene binds and sizes first, clears, writes ms and draws the six vertices, and
// only then writes the keyframed parameters. Those writes therefore take effect in the frame after
// this one.
TEST_F(FractalsSceneTest, DrawsFirstThenWritesPhoenixJuliaAndMixInOrder) {
    const FractalsScene scene(program_from(parameters_fixture));
    const GLuint program = scene.shader().program();
    // Looked up through gl::api before the recording starts, so these lookups never appear among
    // the expected calls.
    const auto at = [&](const char* name) {
        return std::to_string(gl::api.glGetUniformLocation(program, name));
    };
    std::vector<std::string> expected = {
        "glUseProgram(" + testing::argument_text(program) + ")",
        "glUniform1f(" + at("width") + ", 1920)",
        "glUniform1f(" + at("height") + ", 1080)",
        "glClear(0x4000)",
        "glUniform1f(" + at("ms") + ", 3000)",
        "glDrawArrays(4, 0, 6)",
        "glUniform1f(" + at("phoenixXunit") + ", 0)",
        "glUniform1f(" + at("phoenixYunit") + ", 0)",
        "glUniform1f(" + at("juliaXunit") + ", " + float_text(0.186f) + ")",
        "glUniform1f(" + at("juliaYunit") + ", " + float_text(0.588f) + ")",
        "glUniform1f(" + at("mixunit") + ", 1)",
    };
    testing::RecordingGl recording;
    scene.draw(3000.0f, 1920.0f, 1080.0f);
    EXPECT_EQ(recording.calls(), expected);
}

// A maker's track, after the five: its location looked up when the keys are set, its value written
// last, on the cycle where the track says so.
TEST_F(FractalsSceneTest, AMakersTrackIsWrittenAfterTheFive) {
    // Not const, because set_keys changes the scene.
    FractalsScene scene(program_from(parameters_fixture));
    const GLuint program = scene.shader().program();
    const std::string other = std::to_string(gl::api.glGetUniformLocation(program, "otherunit"));
    FractalsKeys keys = FractalsKeys::built_in();
    // A linear track driven by the cycle input: 0 at -500 rising to 3 at 2500, after which the
    // value holds.
    keys.tracks.push_back({TrackInput::cycle,
                           {{-500.0f, 0.0f, Curve::linear}, {2500.0f, 3.0f, Curve::hold}},
                           "otherunit"});
    {
        // Setting the keys looks up only the added track's location; the five built-in locations
        // are not looked up again.
        testing::RecordingGl recording;
        scene.set_keys(keys);
        EXPECT_EQ(recording.calls(), std::vector<std::string>{"glGetUniformLocation(" +
                                                              testing::argument_text(program) +
                                                              ", \"otherunit\") -> " + other});
    }
    testing::RecordingGl recording;
    // At 500 ms, h is 2000: two thirds of the way up the track.
    scene.draw(500.0f, 1920.0f, 1080.0f);
    // Twelve calls: the eleven of an ordinary frame and then the added track.
    ASSERT_EQ(recording.calls().size(), 12u);
    // At h = 2000 the linear track is (2000 + 500) / 3000 of the way from 0 to 3, which is 2.5.
    EXPECT_EQ(recording.calls()[11],
              "glUniform1f(" + other + ", " + float_text(2500.0f * 3.0f / 3000.0f) + ")");
    // Read back through GL to confirm that the logged write actually reached the program.
    EXPECT_EQ(uniform_value(program, "otherunit"), 2.5f);
}

// Each table case is drawn on the same scene, in the table's order. Because the parameters are
// written after the draw, reading them back after draw(t) gives t's own keyframed values, and ms
// reads back as t.
TEST_F(FractalsSceneTest, GivesTheKeyframedValuesThatTheNextFrameDrawsWith) {
    const FractalsScene scene(program_from(parameters_fixture));
    const GLuint program = scene.shader().program();
    for (const FractalsTableCase& c : fractals_table_cases) {
        SCOPED_TRACE(c.t);
        scene.draw(c.t, 1920.0f, 1080.0f);
        EXPECT_NEAR(uniform_value(program, "juliaXunit"), c.julia_x, c.tolerance);
        EXPECT_NEAR(uniform_value(program, "juliaYunit"), c.julia_y, c.tolerance);
        EXPECT_EQ(uniform_value(program, "phoenixXunit"), 0.0f);
        EXPECT_EQ(uniform_value(program, "phoenixYunit"), 0.0f);
        EXPECT_NEAR(uniform_value(program, "mixunit"), c.mix, c.tolerance);
        EXPECT_EQ(uniform_value(program, "ms"), c.t);
        // Never written by this scene.
        EXPECT_EQ(uniform_value(program, "otherunit"), 3.0f);
        // Only the first component of the vec3 is compared, and it is still its initialiser's
        // value.
        EXPECT_EQ(uniform_value(program, "tint"), 0.25f);
    }
}

// The program declares only juliaXunit and mixunit, so ms, width, height and both phoenix
// parameters have location -1. Every write is still issued.
TEST_F(FractalsSceneTest, AMissingParameterIsWrittenToMinusOneAndTheOthersAsUsual) {
    const FractalsScene scene(program_from(R"(#version 330
uniform float juliaXunit;
uniform float mixunit;
out vec4 colour;
void main() { colour = vec4(juliaXunit, mixunit, 0.0, 1.0); }
)"));
    testing::RecordingGl recording;
    scene.draw(0.0f, 1920.0f, 1080.0f);
    const auto writes = recording.calls_of({"glUniform1f"});
    // Eight writes: width, height and ms, then the five parameters, the absent ones included.
    ASSERT_EQ(writes.size(), 8u);
    // Index 3 is phoenixXunit and index 4 is phoenixYunit, both written as 0 to location -1.
    EXPECT_EQ(writes[3], "glUniform1f(-1, 0)");
    EXPECT_EQ(writes[4], "glUniform1f(-1, 0)");
    // The uniform that is present still gets the t = 0 value from the table, 2.0.
    EXPECT_EQ(uniform_value(scene.shader().program(), "juliaXunit"), 2.0f);
}

}  // namespace
}  // namespace brelvik::tavolune
