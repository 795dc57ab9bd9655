// A uniform's initial value, written by the program where the shading language cannot give it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "gl/gl_functions.hpp"
#include "gl_toolkit/gl_type.hpp"

namespace brelvik::glsl_es {

// What the values of one element of a uniform type are: how many, and of which kind.
using UniformShape = gl_toolkit::GlType::Shape;

// The shape of the scalar, vector and matrix types; nothing for samplers and the rest.
std::optional<UniformShape> shape_of(GLenum type);

// A uniform and the value that its declaration initialised it with.
struct UniformInitialiser {
    std::string name;        // as the program lists it: "a", or "a[0]" for an array
    GLenum type = GL_FLOAT;  // GL_FLOAT, GL_FLOAT_VEC3, GL_INT, GL_BOOL, GL_FLOAT_MAT3, ...
    GLsizei count = 1;       // the array's elements, 1 for a single value
    // Each component's 32 bits, element after element (a matrix column after column): a float's,
    // an int's or a uint's own, 0 or 1 for a bool.
    std::vector<std::uint32_t> words;
    int line = 0;  // the line of the file that its declaration starts on; 0 when none
    bool operator==(const UniformInitialiser&) const = default;
};

// A float (one value) or a vecN (N values).
UniformInitialiser float_initialiser(std::string name, const std::vector<float>& values);

// Writes each value to its uniform of the program, which is left in use. A name that the linker
// removed has location -1, whose writes GL ignores.
void set_initial_values(GLuint program, const std::vector<UniformInitialiser>& initialisers);

}  // namespace brelvik::glsl_es
