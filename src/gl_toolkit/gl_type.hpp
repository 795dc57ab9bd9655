// The one table of GL type codes: the uniform table's type-name text and the shape of the values.
#pragma once

#include <optional>
#include <string_view>

#include "gl/gl_functions.hpp"

namespace brelvik::gl_toolkit {

struct GlType {
    // What the values of one element of a uniform type are: how many, and of which kind.
    struct Shape {
        enum class Kind { floating, signed_integer, unsigned_integer, boolean };
        int components;
        Kind kind;
        int columns;  // a matrix's; 0 for a scalar or a vector
    };
    GLenum code;
    std::string_view text;       // its type name; empty for a code that the names leave unknown
    std::optional<Shape> shape;  // the scalar, vector and matrix types'; none for the rest
};

// The row of the code; nothing for a code that the table has not.
const GlType* find_gl_type(GLenum code);

}  // namespace brelvik::gl_toolkit
