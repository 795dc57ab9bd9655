// The uniform blocks of a source, which the page turns into plain uniforms.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "glsl_es/source_lines.hpp"

namespace brelvik::glsl_es {

// "layout(std140) uniform Name { float a; vec2 b; } instance[2];"
struct UniformBlock {
    Span head;                         // from its layout (or the word "uniform") to its '{'
    std::string name;                  // Name
    std::vector<Span> members;         // each member declaration, without its ';'
    std::vector<Span> member_layouts;  // the layout qualifiers among the members
    Span tail;                         // from its '}' to its ';'
    std::string instance;              // "instance[2]", on one line; empty for a block without one
};

// Every block outside directives, in the order of the text.
std::vector<UniformBlock> find_uniform_blocks(const SourceLines& source);

}  // namespace brelvik::glsl_es
