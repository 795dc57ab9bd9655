// The values that a desktop source's uniform initialisers give, worked out by the GL for its ES
// form.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "gl/gl_functions.hpp"
#include "glsl_es/es_source.hpp"
#include "glsl_es/uniform_initialiser.hpp"

namespace brelvik::glsl_es {

// Why the values could not be had: one description that names the file, and the line and the
// uniform where one is at fault.
struct InitialValuesError {
    std::string description;
};

// For each uniform that source (one stage of the linked ES program) initialises and that the
// program keeps, the value that its initialiser gives, with its type and size from the program:
// the compiler evaluates each initialiser's own expression, after the same preprocessing, in
// source.evaluator's consts, and a draw of one pixel per component hands the bits back. The
// context's framebuffer, renderbuffer, program, vertex array, viewport and dithering are as
// before afterwards. path names the file in a failure.
std::variant<std::vector<UniformInitialiser>, InitialValuesError> evaluate_initial_values(
    GLuint program, const EsSource& source, std::string_view path);

}  // namespace brelvik::glsl_es
