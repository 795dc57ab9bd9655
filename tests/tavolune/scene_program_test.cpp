// The shipped shader files: they build on this GL and offer the interface the scenes drive.
#include "tavolune/scene_program.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "diagnostics/fatal_error.hpp"
#include "support/gl_context.hpp"
#include "support/recording_gl.hpp"
#include "support/temporary_directory.hpp"
#include "tavolune/balls_scene.hpp"
#include "tavolune/fractals_scene.hpp"

namespace brelvik::tavolune {
namespace {

using gl::player_api;

class SceneProgramTest : public testing::GlTest {
protected:
    // Each test starts from the source tree again, including after a test that moved the working
    // directory into a scratch directory.
    void SetUp() override {
        GlTest::SetUp();
        // The scenes read their files relative to the working directory, as the demo does.
        std::filesystem::current_path(BRELVIK_SOURCE_DIR);
    }
};

// Looks for an active uniform row with the given type name whose name does or does not contain
// "unit", according to name_has_unit.
bool has_row(const gl_toolkit::ShaderProgram& shader, const std::string& type_name,
             bool name_has_unit) {
    return std::any_of(shader.uniforms().begin(), shader.uniforms().end(), [&](const auto& row) {
        return row.type_name == type_name &&
               (row.name.find("unit") != std::string::npos) == name_has_unit && row.location >= 0;
    });
}

TEST_F(SceneProgramTest, TheBallsSceneBuildsAndHasUniformsForBothPushRules) {
    const BallsScene scene;
    const auto& shader = scene.shader();
    EXPECT_GE(shader.ms_location(), 0);
    EXPECT_GE(shader.width_location(), 0);
    EXPECT_GE(shader.height_location(), 0);
    EXPECT_TRUE(has_row(shader, "float vec3", false)) << "a vec3 that the push sets";
    EXPECT_TRUE(has_row(shader, "float", true)) << "a float whose name contains \"unit\"";
}

// Whichever text holds the NUL byte is the stage blamed for it. When both texts hold one, the
// vertex stage is blamed.
TEST_F(SceneProgramTest, ANulByteIsBlamedOnTheTextThatHoldsIt) {
    const std::string vertex = "#version 330\nlayout(location = 0) in vec3 p;\nvoid main() { "
                               "gl_Position = vec4(p, 1.0); }\n";
    const std::string fragment =
        "#version 330\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n";
    // The length constructor keeps the embedded NUL, which a plain literal would end at.
    const std::string with_nul = std::string("// a\0b\n", 7);
    struct Case {
        std::string fragment;
        std::string vertex;
        gl_toolkit::BuildStage blamed;
    };
    const Case cases[] = {
        {fragment + with_nul, vertex, gl_toolkit::BuildStage::fragment},
        {fragment, vertex + with_nul, gl_toolkit::BuildStage::vertex},
        {fragment + with_nul, vertex + with_nul, gl_toolkit::BuildStage::vertex},
    };
    for (const Case& c : cases) {
        auto built = try_build_scene_program("./x.frag", c.fragment, c.vertex);
        const auto* error = std::get_if<SceneProgramError>(&built);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->stage, c.blamed) << error->description;
    }
}

// Default construction makes eight uniform lookups, and none of them returns -1.
TEST_F(SceneProgramTest, TheFractalsSceneBuildsWithAllFiveParameters) {
    testing::RecordingGl recording;
    const FractalsScene scene;
    const auto lookups = recording.calls_of({"glGetUniformLocation"});
    ASSERT_EQ(lookups.size(), 8u);
    for (const std::string& lookup : lookups) {
        EXPECT_EQ(lookup.find("-> -1"), std::string::npos) << lookup;
    }
}

// The values of a program's float uniforms other than the three standard ones.
std::vector<std::pair<std::string, std::vector<float>>> parameter_values(
    const gl_toolkit::ShaderProgram& shader) {
    // Inactive uniforms and the three standard ones are skipped. Each value is read into four
    // floats filled with -1, so a vec3 leaves its fourth slot at -1.
    std::vector<std::pair<std::string, std::vector<float>>> values;
    for (const auto& row : shader.uniforms()) {
        if (row.location < 0 || row.name == "ms" || row.name == "width" || row.name == "height")
            continue;
        std::vector<float> value(4, -1.0f);
        gl::player_api.glGetUniformfv(shader.program(), row.location, value.data());
        values.emplace_back(row.name, value);
    }
    return values;
}

// Frame 0 writes its keyframed parameters after drawing. For the values to be unchanged
// afterwards, the shader's initialisers must already equal the keys at t = 0.
TEST_F(SceneProgramTest, TheFirstFractalsFrameIsDrawnWithTheValuesTheSceneStartsWith) {
    const FractalsScene scene;
    const auto initial = parameter_values(scene.shader());
    EXPECT_EQ(initial.size(), 5u);
    scene.draw(0.0f, 1920.0f, 1080.0f);
    EXPECT_EQ(parameter_values(scene.shader()), initial);
}

TEST_F(SceneProgramTest, TheFirstBallsFrameMatchesTheSecondWhereThePushChangesNothing) {
    // The push writes (1, 1, 1.3) and 1.0; the shader's initialisers are the same values, so the
    // first frame, drawn before any push, does not flash.
    const BallsScene scene;
    const auto initial = parameter_values(scene.shader());
    EXPECT_FALSE(initial.empty());
    scene.draw(100.0f, 1920.0f, 1080.0f);
    EXPECT_EQ(parameter_values(scene.shader()), initial);
}

// Works in a scratch copy of the shader tree: first the fractals fragment is made unbuildable,
// then it is deleted. The balls shader stays intact and must still build.
TEST_F(SceneProgramTest, AFailureComesBackAsTheDemosOwnDescriptionWhenAsked) {
    testing::TemporaryDirectory scratch("scene-program");
    std::filesystem::create_directories(scratch.path() / "src/tavolune");
    std::filesystem::copy(std::filesystem::path(BRELVIK_SOURCE_DIR) / "src/tavolune/shaders",
                          scratch.path() / "src/tavolune/shaders");
    std::filesystem::current_path(scratch.path());
    const auto fragment = scratch.path() / "src/tavolune/shaders/tav-fractals.frag";

    // The temporary stream truncates the file, writes the broken source and closes when the
    // statement ends.
    std::ofstream(fragment, std::ios::trunc) << "#version 330\nvoid main() { nope }\n";
    auto broken = try_build_scene_program(fractals_shader_path);
    ASSERT_TRUE(std::holds_alternative<SceneProgramError>(broken));
    const std::string& described = std::get<SceneProgramError>(broken).description;
    EXPECT_EQ(described.rfind(
                  "cannot build the program of ./src/tavolune/shaders/tav-fractals.frag: \"", 0),
              0u)
        << described;
    // The fatal form says exactly the same.
    try {
        // The fatal form throws a FatalError rather than returning the error.
        build_scene_program(fractals_shader_path);
        ADD_FAILURE() << "no fatal error";
    } catch (const FatalError& error) {
        EXPECT_EQ(error.what(), described);
    }

    std::filesystem::remove(fragment);
    // A missing file fails at loading, with the loader's own message in place of the build
    // message.
    auto missing = try_build_scene_program(fractals_shader_path);
    ASSERT_TRUE(std::holds_alternative<SceneProgramError>(missing));
    EXPECT_EQ(std::get<SceneProgramError>(missing).description.rfind(
                  "Error loading file: ./src/tavolune/shaders/tav-fractals.frag\nError: ", 0),
              0u);

    EXPECT_TRUE(std::holds_alternative<gl_toolkit::ShaderProgram>(
        try_build_scene_program(balls_shader_path)));
    // Returns to the source tree before the scratch directory goes out of scope.
    std::filesystem::current_path(BRELVIK_SOURCE_DIR);
}

}  // namespace
}  // namespace brelvik::tavolune
