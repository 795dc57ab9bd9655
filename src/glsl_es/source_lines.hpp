// A shader source as the preprocessor reads it: its lines, its comments blanked, its directives.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace brelvik::glsl_es {

// A stretch of the read text, [begin, end).
struct Span {
    std::size_t begin;
    std::size_t end;
};

class SourceLines {
public:
    // CR LF and a lone CR end a line as LF does, and each comment is blanked with its line endings
    // kept: what the preprocessor sees, at the same places.
    explicit SourceLines(std::string_view glsl);

    const std::string& code() const { return code_; }
    std::size_t line_count() const { return lines_.size(); }
    const Span& line(std::size_t i) const { return lines_[i]; }
    std::string_view line_text(std::size_t i) const;
    // A directive's line, or one that a backslash continues it on.
    bool is_directive(std::size_t i) const { return directive_[i]; }
    // "version" for "  # version 330"; empty for a line that is not a directive.
    std::string_view directive_name(std::size_t i) const;
    // The number, from 1, of the line that holds the position.
    int line_number_at(std::size_t position) const;
    bool in_directive(std::size_t position) const;
    // The number that the compiler gives line i: its own from 1, or counted on from the source's
    // last "#line N" before it.
    int counted_line_number(std::size_t i) const;

private:
    std::string code_;
    std::vector<Span> lines_;
    std::vector<bool> directive_;
    std::vector<int> counted_;
};

bool is_identifier_char(char c);
bool is_space(char c);
std::string_view trimmed(std::string_view text);

// Calls read(begin, end) at each word "uniform" of the code outside a directive, with the word's
// bounds; read gives the position from which the scan goes on, end at the least.
template <typename Read>
void for_each_uniform_keyword(const SourceLines& source, Read&& read) {
    const std::string& code = source.code();
    std::size_t i = 0;
    while (i < code.size()) {
        if (!is_identifier_char(code[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < code.size() && is_identifier_char(code[end])) ++end;
        if (std::string_view(code).substr(i, end - i) == "uniform" && !source.in_directive(i)) {
            end = read(i, end);
        }
        i = end;
    }
}

}  // namespace brelvik::glsl_es
