// Readable GLSL type names for GL type codes.
#pragma once

#include <string_view>

#include "gl/gl_functions.hpp"

namespace brelvik::gl_toolkit {

// "float vec3" for GL_FLOAT_VEC3 and so on for the 21 codes with a text; "Unknown type" for any
// other.
std::string_view glsl_type_name(GLenum type);

}  // namespace brelvik::gl_toolkit
