// Finding the layout qualifiers that the evaluator drops with the stage's interface.
#include "glsl_es/interface_layout.hpp"

#include <string_view>

namespace brelvik::glsl_es {

namespace {

// The word that starts at or after position, and where it ends.
std::string_view word_at(const std::string& code, std::size_t& position) {
    while (position < code.size() && is_space(code[position])) ++position;
    // Spaces are skipped first, so begin is the word's start; when no identifier follows, the view
    // is empty and position stays at the first non-space.
    const std::size_t begin = position;
    while (position < code.size() && is_identifier_char(code[position])) ++position;
    return std::string_view(code).substr(begin, position - begin);
}

// Only whole words match: "inout" or "uniform" after a layout gives false.
bool is_interface_word(std::string_view word) {
    for (const std::string_view interface :
         {"in", "out", "flat", "smooth", "centroid", "invariant", "noperspective"}) {
        if (word == interface) return true;
    }
    return false;
}

}  // namespace

std::vector<Span> find_interface_layouts(const SourceLines& source) {
    const std::string& code = source.code();
    std::vector<Span> found;
    std::size_t i = 0;
    while (i < code.size()) {
        if (!is_identifier_char(code[i])) {
            ++i;
            continue;
        }
        const std::size_t begin = i;
        const std::string_view word = word_at(code, i);
        // word_at has already moved i past the word, so each continue resumes after it and the
        // scan cannot stall.
        if (word != "layout" || source.in_directive(begin)) continue;
        std::size_t open = i;
        while (open < code.size() && is_space(code[open])) ++open;
        if (open >= code.size() || code[open] != '(') continue;
        const std::size_t close = code.find(')', open);
        // With no ')' left, no later layout can close either, so the scan ends.
        if (close == std::string::npos) break;
        std::size_t after = close + 1;
        // For "layout(location = 0) out vec4 c;" the word after ')' is out, and the span runs from
        // layout's l through ')'; "layout(std140) uniform" is passed over.
        if (is_interface_word(word_at(code, after))) found.push_back({begin, close + 1});
        i = close + 1;
    }
    return found;
}

}  // namespace brelvik::glsl_es
