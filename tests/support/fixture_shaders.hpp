// Small GLSL fixtures shared by the GL tests, and a builder that fails the test on a build error.
#pragma once

#include <gtest/gtest.h>

#include <utility>
#include <variant>

#include "gl_toolkit/shader_program.hpp"

namespace brelvik::testing {

inline constexpr const char* pass_through_vertex = R"(#version 330
layout(location = 0) in vec3 position;
void main() { gl_Position = vec4(position, 1.0); }
)";

// The built program; a build error fails the calling test and ends it there.
inline gl_toolkit::ShaderProgram build_program(const char* fragment,
                                               const char* vertex = pass_through_vertex) {
    auto built = gl_toolkit::ShaderProgram::build({.vertex = vertex, .fragment = fragment});
    if (const auto* error = std::get_if<gl_toolkit::BuildError>(&built)) {
        ADD_FAILURE() << "the fixture does not build: " << error->text;
    }
    return std::move(std::get<gl_toolkit::ShaderProgram>(built));
}

}  // namespace brelvik::testing
