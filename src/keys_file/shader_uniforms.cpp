// A small scan of GLSL for uniform declarations: comments and directives blanked, then words.
#include "keys_file/shader_uniforms.hpp"

#include <cctype>

namespace brelvik::keys_file {

namespace {

// The cast keeps std::isalnum defined for bytes above 127, which a plain char may hold as negative
// values.
bool is_word_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The text with every comment and every directive line (with its continuations) made spaces.
std::string without_comments(std::string_view glsl) {
    // The text is edited in place, so every character keeps its position; only comment and
    // directive characters become spaces.
    std::string text(glsl);
    // True at the start and after a line end; spaces and tabs leave it set, so an indented '#'
    // still opens a directive.
    bool line_start = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A line comment is blanked up to, but not including, its line end; the loop's own ++i
        // then steps over that line end.
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n' && text[i] != '\r') text[i++] = ' ';
            line_start = true;
            continue;
        }
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            text[i] = text[i + 1] = ' ';
            for (i += 2;
                 i < text.size() && !(text[i] == '*' && i + 1 < text.size() && text[i + 1] == '/');
                 ++i) {
                if (text[i] != '\n' && text[i] != '\r') text[i] = ' ';
            }
            if (i + 1 < text.size()) text[i] = text[i + 1] = ' ';
            ++i;
            continue;
        }
        if (c == '#' && line_start) {
            while (i < text.size() && text[i] != '\n' && text[i] != '\r') {
                // A backslash right before a line end blanks that line end too, so the directive
                // runs on into the next line.
                if (text[i] == '\\' && i + 1 < text.size() &&
                    (text[i + 1] == '\n' || text[i + 1] == '\r'))
                    text[i++] = ' ';
                text[i++] = ' ';
            }
            line_start = true;
            continue;
        }
        if (c == '\n' || c == '\r') {
            line_start = true;
        } else if (c != ' ' && c != '\t') {
            line_start = false;
        }
    }
    return text;
}

// Words that may stand between 'uniform' and the type; they are stepped over, so 'uniform highp
// vec3 tint;' records the type as vec3.
constexpr std::string_view qualifiers[] = {"highp",  "mediump",   "lowp",   "flat",
                                           "smooth", "invariant", "precise"};

bool is_qualifier(std::string_view word) {
    for (std::string_view q : qualifiers) {
        if (word == q) return true;
    }
    return false;
}

}  // namespace

std::vector<ShaderUniform> declared_uniforms(std::string_view glsl) {
    const std::string text = without_comments(glsl);
    std::vector<ShaderUniform> found;
    std::size_t i = 0;
    const auto skip_space = [&] {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    };
    // The result is empty where no word character follows the spaces; it views text, so it is
    // copied into a std::string before it is kept.
    const auto word = [&] {
        skip_space();
        const std::size_t start = i;
        while (i < text.size() && is_word_char(text[i])) ++i;
        return std::string_view(text).substr(start, i - start);
    };
    // The start of a statement: the text's start or after ';', '{' or '}'.
    bool statement_start = true;
    while (i < text.size()) {
        const char c = text[i];
        if (!is_word_char(c)) {
            if (c == ';' || c == '{' || c == '}')
                statement_start = true;
            else if (!std::isspace(static_cast<unsigned char>(c)))
                statement_start = false;
            ++i;
            continue;
        }
        // Only a statement's first word may open a declaration; every word clears statement_start
        // for the rest of that statement.
        const bool at_start = statement_start;
        statement_start = false;
        std::size_t before = i;
        std::string_view first = word();
        // A layout(...) before "uniform".
        if (at_start && first == "layout") {
            skip_space();
            if (i < text.size() && text[i] == '(') {
                while (i < text.size() && text[i] != ')') ++i;
                ++i;
                before = i;
                first = word();
            }
        }
        if (!at_start || first != "uniform") {
            // After a layout's ')' nothing may be read, and this step then keeps the scan from
            // standing still.
            if (i == before) ++i;
            continue;
        }
        std::string_view type = word();
        while (is_qualifier(type)) type = word();
        skip_space();
        // 'uniform Block {' is skipped here; its members then start statements with their types,
        // not 'uniform', so none of them is recorded.
        if (type.empty() || (i < text.size() && text[i] == '{')) continue;  // a block: its own scan
        // Declarators up to ';': names, optional brackets, optional initialisers.
        while (i < text.size()) {
            const std::string_view name = word();
            if (name.empty()) break;
            ShaderUniform uniform{std::string(name), std::string(type), false};
            skip_space();
            if (i < text.size() && text[i] == '[') {
                uniform.array = true;
                while (i < text.size() && text[i] != ']') ++i;
                ++i;
                skip_space();
            }
            found.push_back(std::move(uniform));
            // Past the initialiser, to the next declarator at this depth or the end.
            int depth = 0;
            while (i < text.size()) {
                const char d = text[i];
                if (d == '(' || d == '[' || d == '{') ++depth;
                if (d == ')' || d == ']' || d == '}') --depth;
                if (depth <= 0 && (d == ',' || d == ';')) break;
                ++i;
            }
            if (i >= text.size() || text[i] == ';') break;
            ++i;  // the comma
        }
        // The ';' is consumed here and reopens a statement, since the main loop never sees it.
        if (i < text.size() && text[i] == ';') {
            statement_start = true;
            ++i;
        }
    }
    return found;
}

}  // namespace brelvik::keys_file
