// The active-uniform table of a linked program.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "gl/gl_functions.hpp"
#include "gl_toolkit/active_uniform.hpp"

namespace brelvik::gl_toolkit {

struct UniformInfo {
    std::string name;
    std::string type_name;
    GLint location = -1;
    // Every row starts with these and keeps them: the balls scene pushes them, and as a vec3 they
    // are the key light's direction up, to the right and towards the viewer (the z a little larger,
    // so the light sits in front of the balls rather than beside them).
    std::array<float, 3> values{1.0f, 1.0f, 1.3f};
};

// One row per active uniform, in GL's resource-index order. Outputs that GL leaves unwritten keep
// their preset 0; a name that is not valid UTF-8 is a fatal error.
std::vector<UniformInfo> list_active_uniforms(GLuint program);

// The active uniforms through the queries that GLSL ES and WebGL 2 have, which lack the
// program-interface ones: the count and longest name from glGetProgramiv, each name, type and size
// from glGetActiveUniform, its location from glGetUniformLocation, in GL's index order. A name that
// is not valid UTF-8 is a fatal error.
std::vector<ActiveUniform> query_active_uniforms(GLuint program);

// The same rows as list_active_uniforms, through query_active_uniforms.
std::vector<UniformInfo> list_active_uniforms_es(GLuint program);

}  // namespace brelvik::gl_toolkit
