// The layout qualifiers of a source's stage inputs and outputs.
#pragma once

#include <vector>

#include "glsl_es/source_lines.hpp"

namespace brelvik::glsl_es {

// Each "layout(...)" outside directives that qualifies an in or out declaration (with or without
// an interpolation word between), from its word to its ')'. The others, on uniforms and blocks,
// are not listed.
std::vector<Span> find_interface_layouts(const SourceLines& source);

}  // namespace brelvik::glsl_es
