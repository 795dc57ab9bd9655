// Reading a shader source into lines as the preprocessor does.
#include "glsl_es/source_lines.hpp"

#include <algorithm>
#include <cctype>

namespace brelvik::glsl_es {

// Letters, digits and '_'. The cast keeps a byte above 127 from reaching isalnum as a negative
// value, which it does not take.
bool is_identifier_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// This is the C locale's white space without '\r'; text read through SourceLines has no '\r' left.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
    return text;
}

namespace {

// CR LF and a lone CR end a line as LF does: the preprocessor counts all three.
std::string with_lf_line_ends(std::string_view glsl) {
    std::string code;
    code.reserve(glsl.size());
    // Each "\r\n" becomes one '\n' because its '\n' is skipped, and a lone '\r' also becomes '\n':
    // "a\rb\r\nc" gives "a\nb\nc".
    for (std::size_t i = 0; i < glsl.size(); ++i) {
        if (glsl[i] != '\r') {
            code += glsl[i];
        } else {
            code += '\n';
            if (i + 1 < glsl.size() && glsl[i + 1] == '\n') ++i;
        }
    }
    return code;
}

void blank_comments(std::string& code) {
    std::size_t i = 0;
    // Each comment character becomes a space and each line ending inside a block comment stays, so
    // positions and line numbers match the read text. A "//" inside a block comment is blanked
    // with it and never read as a comment of its own.
    while (i < code.size()) {
        if (code.compare(i, 2, "//") == 0) {
            while (i < code.size() && code[i] != '\n') code[i++] = ' ';
        } else if (code.compare(i, 2, "/*") == 0) {
            code[i] = code[i + 1] = ' ';
            i += 2;
            while (i < code.size() && code.compare(i, 2, "*/") != 0) {
                if (code[i] != '\n') code[i] = ' ';
                ++i;
            }
            if (i < code.size()) {
                code[i] = code[i + 1] = ' ';
                i += 2;
            }
        } else {
            ++i;
        }
    }
}

}  // namespace

SourceLines::SourceLines(std::string_view glsl) : code_(with_lf_line_ends(glsl)) {
    blank_comments(code_);
    std::size_t begin = 0;
    for (;;) {
        const std::size_t end = code_.find('\n', begin);
        // A text ending in '\n' gets a last empty line, and an empty text gets one empty line, so
        // lines_ is never empty.
        lines_.push_back({begin, end == std::string::npos ? code_.size() : end});
        if (end == std::string::npos) break;
        begin = end + 1;
    }
    // A directive goes on over the lines that a backslash continues.
    directive_.assign(lines_.size(), false);
    bool continued = false;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const std::string_view line = line_text(i);
        directive_[i] = continued || (!trimmed(line).empty() && trimmed(line).front() == '#');
        // The backslash must be the line's last character: a space or a blanked comment after it
        // ends the directive.
        continued = directive_[i] && !line.empty() && line.back() == '\\';
    }
    counted_.resize(lines_.size());
    int next = 1;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        counted_[i] = next++;
        if (directive_name(i) != "line") continue;
        std::string_view rest = trimmed(line_text(i));
        rest = trimmed(trimmed(rest.substr(1)).substr(std::string_view("line").size()));
        std::size_t digits = 0;
        while (digits < rest.size() && digits < 9 &&
               std::isdigit(static_cast<unsigned char>(rest[digits])) != 0)
            ++digits;
        if (digits > 0 && (digits == rest.size() || is_space(rest[digits])))
            next = std::stoi(std::string(rest.substr(0, digits)));
    }
}

std::string_view SourceLines::line_text(std::size_t i) const {
    return std::string_view(code_).substr(lines_[i].begin, lines_[i].end - lines_[i].begin);
}

std::string_view SourceLines::directive_name(std::size_t i) const {
    std::string_view line = trimmed(line_text(i));
    if (line.empty() || line.front() != '#') return {};
    line = trimmed(line.substr(1));
    std::size_t end = 0;
    while (end < line.size() && is_identifier_char(line[end])) ++end;
    return line.substr(0, end);
}

int SourceLines::line_number_at(std::size_t position) const {
    const auto after =
        std::upper_bound(lines_.begin(), lines_.end(), position,
                         [](std::size_t at, const Span& line) { return at < line.begin; });
    return static_cast<int>(after - lines_.begin());
}

int SourceLines::counted_line_number(std::size_t i) const {
    // A line past the end counts one on from the last line.
    return i < counted_.size() ? counted_[i] : (counted_.empty() ? 1 : counted_.back() + 1);
}

bool SourceLines::in_directive(std::size_t position) const {
    return directive_[static_cast<std::size_t>(line_number_at(position) - 1)];
}

}  // namespace brelvik::glsl_es
