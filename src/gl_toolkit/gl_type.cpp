// The rows of the GL type codes.
#include "gl_toolkit/gl_type.hpp"

#include <algorithm>
#include <array>

namespace brelvik::gl_toolkit {

namespace {

using Kind = GlType::Shape::Kind;
using Shape = GlType::Shape;

// Thirty rows with distinct codes, searched front to back by find_gl_type, so their order has no
// effect on a lookup. Only the first 21 carry a name, and of those, byte, unsigned byte, short,
// unsigned short and sampler 2d have no shape. A matrix's columns are the first number of its
// name, and its components are columns times rows. For example, mat3x2 has 3 columns of 2, so 6
// components, and mat4 has 16.
constexpr std::array<GlType, 30> types = {{
    {GL_BYTE, "byte", std::nullopt},
    {GL_UNSIGNED_BYTE, "unsigned byte", std::nullopt},
    {GL_SHORT, "short", std::nullopt},
    {GL_UNSIGNED_SHORT, "unsigned short", std::nullopt},
    {GL_INT, "int", Shape{1, Kind::signed_integer, 0}},
    {GL_UNSIGNED_INT, "unsigned int", Shape{1, Kind::unsigned_integer, 0}},
    {GL_FLOAT, "float", Shape{1, Kind::floating, 0}},
    {GL_FLOAT_VEC2, "float vec2", Shape{2, Kind::floating, 0}},
    {GL_FLOAT_VEC3, "float vec3", Shape{3, Kind::floating, 0}},
    {GL_FLOAT_VEC4, "float vec4", Shape{4, Kind::floating, 0}},
    {GL_INT_VEC2, "int vec2", Shape{2, Kind::signed_integer, 0}},
    {GL_INT_VEC3, "int vec3", Shape{3, Kind::signed_integer, 0}},
    {GL_INT_VEC4, "int vec4", Shape{4, Kind::signed_integer, 0}},
    {GL_BOOL, "bool", Shape{1, Kind::boolean, 0}},
    {GL_BOOL_VEC2, "bool vec2", Shape{2, Kind::boolean, 0}},
    {GL_BOOL_VEC3, "bool vec3", Shape{3, Kind::boolean, 0}},
    {GL_BOOL_VEC4, "bool vec4", Shape{4, Kind::boolean, 0}},
    {GL_FLOAT_MAT2, "float mat2", Shape{4, Kind::floating, 2}},
    {GL_FLOAT_MAT3, "float mat3", Shape{9, Kind::floating, 3}},
    {GL_FLOAT_MAT4, "float mat4", Shape{16, Kind::floating, 4}},
    {GL_SAMPLER_2D, "sampler 2d", std::nullopt},
    // The type names leave these unknown.
    {GL_UNSIGNED_INT_VEC2, {}, Shape{2, Kind::unsigned_integer, 0}},
    {GL_UNSIGNED_INT_VEC3, {}, Shape{3, Kind::unsigned_integer, 0}},
    {GL_UNSIGNED_INT_VEC4, {}, Shape{4, Kind::unsigned_integer, 0}},
    {GL_FLOAT_MAT2x3, {}, Shape{6, Kind::floating, 2}},
    {GL_FLOAT_MAT2x4, {}, Shape{8, Kind::floating, 2}},
    {GL_FLOAT_MAT3x2, {}, Shape{6, Kind::floating, 3}},
    {GL_FLOAT_MAT3x4, {}, Shape{12, Kind::floating, 3}},
    {GL_FLOAT_MAT4x2, {}, Shape{8, Kind::floating, 4}},
    {GL_FLOAT_MAT4x3, {}, Shape{12, Kind::floating, 4}},
}};

}  // namespace

// A linear search over the table. The pointer returned points into the static table, so it stays
// valid for the whole run; a code outside the table gives nullptr.
const GlType* find_gl_type(GLenum code) {
    const auto row = std::find_if(types.begin(), types.end(),
                                  [code](const GlType& t) { return t.code == code; });
    return row == types.end() ? nullptr : &*row;
}

}  // namespace brelvik::gl_toolkit
