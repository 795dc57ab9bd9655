// A program's initial parameters, put back for a still at a scene's first frame.
#include "preview/initial_values.hpp"

#include <gtest/gtest.h>

#include "gl/player_functions.hpp"
#include "support/fixture_shaders.hpp"
#include "support/gl_context.hpp"

namespace brelvik::preview {
namespace {

// Location 0 is as much a location as any other.
constexpr const char* initialised = R"(#version 430
layout(location = 0) uniform float first = 2.5;
layout(location = 1) uniform vec3 second = vec3(0.25, 0.5, 0.75);
out vec4 colour;
void main() { colour = vec4(second * first, 1.0); }
)";

class InitialValuesTest : public testing::GlTest {};

TEST_F(InitialValuesTest, RestoresEveryInitialValueAtItsLocation) {
    const auto program = testing::build_program(initialised);
    const auto initial = read_initial_values(program);
    gl::api.glUseProgram(program.program());
    gl::api.glUniform1f(0, 9.0f);
    gl::api.glUniform3f(1, 9.0f, 9.0f, 9.0f);
    gl_toolkit::set_initial_values(program.program(), initial);
    float first = 0.0f;
    float second[3] = {};
    gl::player_api.glGetUniformfv(program.program(), 0, &first);
    gl::player_api.glGetUniformfv(program.program(), 1, second);
    EXPECT_EQ(first, 2.5f);
    EXPECT_EQ(second[0], 0.25f);
    EXPECT_EQ(second[1], 0.5f);
    EXPECT_EQ(second[2], 0.75f);
}

}  // namespace
}  // namespace brelvik::preview
