// The fixed table of type names.
#include "gl_toolkit/glsl_type_name.hpp"

namespace brelvik::gl_toolkit {

std::string_view glsl_type_name(GLenum type) {
    switch (type) {
        case GL_BYTE:
            return "byte";
        case GL_UNSIGNED_BYTE:
            return "unsigned byte";
        case GL_SHORT:
            return "short";
        case GL_UNSIGNED_SHORT:
            return "unsigned short";
        case GL_INT:
            return "int";
        case GL_UNSIGNED_INT:
            return "unsigned int";
        case GL_FLOAT:
            return "float";
        case GL_FLOAT_VEC2:
            return "float vec2";
        case GL_FLOAT_VEC3:
            return "float vec3";
        case GL_FLOAT_VEC4:
            return "float vec4";
        case GL_INT_VEC2:
            return "int vec2";
        case GL_INT_VEC3:
            return "int vec3";
        case GL_INT_VEC4:
            return "int vec4";
        case GL_BOOL:
            return "bool";
        case GL_BOOL_VEC2:
            return "bool vec2";
        case GL_BOOL_VEC3:
            return "bool vec3";
        case GL_BOOL_VEC4:
            return "bool vec4";
        case GL_FLOAT_MAT2:
            return "float mat2";
        case GL_FLOAT_MAT3:
            return "float mat3";
        case GL_FLOAT_MAT4:
            return "float mat4";
        case GL_SAMPLER_2D:
            return "sampler 2d";
        default:
            return "Unknown type";
    }
}

}  // namespace brelvik::gl_toolkit
