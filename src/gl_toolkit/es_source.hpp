// A desktop GLSL source turned into the GLSL ES 3.00 that WebGL 2 compiles.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "uniform_initialiser.hpp"

namespace brelvik::gl_toolkit {

// The ES text, and the initial values that its uniforms lost on the way, which the program sets
// right after the link.
struct EsSource {
    std::string text;
    std::vector<UniformInitialiser> initialisers;
};

// Why a source could not be turned into ES: one line naming the declaration.
struct EsSourceError {
    std::string description;
};

// The version line becomes "#version 300 es" (one is added where the source has none) and is
// followed by a default precision for floats and ints and a #line directive, so that a compiler's
// log still counts the file's own lines. Each uniform declared with an initialiser loses it, and
// the value is returned instead; only a float or vecN initialised from numbers can be carried, any
// other initialiser is the error. Comments and the rest of the text are left as they are, and the
// text keeps its line count.
std::variant<EsSource, EsSourceError> to_es_source(std::string_view glsl);

}  // namespace brelvik::gl_toolkit
