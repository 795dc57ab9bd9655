// One active uniform as the queries that GLSL ES has describe it.
#pragma once

#include <string>

#include "gl/gl_functions.hpp"

namespace brelvik::gl_toolkit {

struct ActiveUniform {
    std::string name;  // as GL lists it: "a", "a[0]" for an array, "s.member" for a structure's
    GLenum type = 0;   // 0 when GL wrote none
    GLint size = 0;    // the array's elements, 1 for a single value
    GLint location = -1;
};

}  // namespace brelvik::gl_toolkit
