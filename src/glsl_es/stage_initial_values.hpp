// The desktop linker's rules across a program's two stages, for the initial values the page works
// out, and the notes of the values that are not finite.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "glsl_es/es_source.hpp"
#include "glsl_es/uniform_initialiser.hpp"

namespace brelvik::glsl_es {

// One stage of a program: its file, its ES form and the initial values worked out for it.
struct StageInitialValues {
    std::string_view path;
    const EsSource& source;
    const std::vector<UniformInitialiser>& values;
};

// What the desktop's linker refuses and the browser's cannot see: a uniform that both stages
// initialise, to values that differ (compared as the desktop compares, floats as floats), named
// with both files and lines; GLSL ES in one stage and desktop GLSL in the other. Nothing when the
// two agree.
std::optional<std::string> cross_stage_refusal(const StageInitialValues& vertex,
                                               const StageInitialValues& fragment);

// One line per uniform whose value, of a float type, holds a NaN or an infinity: GLSL leaves such
// values to the implementation, so the page's may not be the desktop's.
std::vector<std::string> non_finite_notes(const StageInitialValues& stage);

}  // namespace brelvik::glsl_es
