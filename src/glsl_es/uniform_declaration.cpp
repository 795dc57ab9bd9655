// Reading uniform declarators and their initialisers.
#include "glsl_es/uniform_declaration.hpp"

#include <algorithm>
#include <cctype>

namespace brelvik::glsl_es {

std::string on_one_line(std::string_view text) {
    // Trimming happens before line endings become spaces, so inner spacing is kept: "vec3\n a"
    // gives "vec3  a".
    std::string line(trimmed(text));
    std::replace(line.begin(), line.end(), '\n', ' ');
    return line;
}

namespace {

struct Declarator {
    UniformDeclaration::Initialised parsed;
    bool initialised = false;
};

// One declarator: [type] name [array] [= expression]. The first one's type goes to type; nothing
// means a text that is not a declarator.
std::optional<Declarator> declarator(const std::string& code, Span span, std::string* type) {
    const std::string_view text = std::string_view(code).substr(span.begin, span.end - span.begin);
    int depth = 0;
    std::optional<std::size_t> equals;
    // The first '=' outside brackets splits the declarator, so "x = f(a == b)" splits at the '='
    // after x.
    for (std::size_t k = 0; k < text.size(); ++k) {
        if (text[k] == '(' || text[k] == '[' || text[k] == '{') ++depth;
        if (text[k] == ')' || text[k] == ']' || text[k] == '}') --depth;
        if (text[k] == '=' && depth == 0) {
            equals = k;
            break;
        }
    }
    std::string_view left = text.substr(0, equals.value_or(text.size()));
    while (!left.empty() && is_space(left.back())) left.remove_suffix(1);
    const std::size_t left_end = left.size();
    Declarator found;
    UniformDeclaration::Initialised& parsed = found.parsed;
    if (!left.empty() && left.back() == ']') {
        // Only the last bracket pair is cut. For "c[2][3]" the name read back from "c[2]" is
        // empty, so the text is not a declarator.
        const std::size_t open = left.rfind('[');
        if (open == std::string_view::npos) return std::nullopt;
        parsed.array = on_one_line(left.substr(open));
        parsed.array_at = Span{span.begin + open, span.begin + left.size()};
        left = left.substr(0, open);
        while (!left.empty() && is_space(left.back())) left.remove_suffix(1);
    }
    std::size_t name_begin = left.size();
    while (name_begin > 0 && is_identifier_char(left[name_begin - 1])) --name_begin;
    parsed.name = std::string(left.substr(name_begin));
    // A name starting with a digit, as in "float 2", is not a declarator.
    if (parsed.name.empty() || std::isdigit(static_cast<unsigned char>(parsed.name[0])) != 0)
        return std::nullopt;
    const std::string_view before_name = trimmed(left.substr(0, name_begin));
    // Only the first declarator has a type: "uniform float a, b" parses, but "uniform float a, int
    // b" does not.
    if (type != nullptr) {
        if (before_name.empty()) return std::nullopt;
        *type = on_one_line(before_name);
    } else if (!before_name.empty()) {
        return std::nullopt;
    }
    if (!equals) return found;
    parsed.expression = on_one_line(text.substr(*equals + 1));
    // "a =" with nothing after it is not a declarator.
    if (parsed.expression.empty()) return std::nullopt;
    // The cut starts right after the name or its brackets, which stay, and keeps the spaces before
    // '=': removing " = 1.0" from "a = 1.0" leaves "a".
    parsed.cut = Span{span.begin + left_end, span.end};
    found.initialised = true;
    return found;
}

// From the word "uniform" at start to its ';': the declaration when it initialises a declarator,
// and where the reading goes on.
std::size_t read_declaration(const std::string& code, std::size_t start, std::size_t after_word,
                             std::vector<UniformDeclaration>& found) {
    int depth = 0;
    bool block = false;
    std::vector<Span> declarators;
    std::size_t declarator_begin = after_word;
    std::size_t i = after_word;
    // The text is read to the first ';' outside brackets. Commas outside brackets split
    // declarators, and a '{' opening depth 1 marks a block.
    for (; i < code.size() && !(code[i] == ';' && depth == 0); ++i) {
        const char c = code[i];
        if (c == '(' || c == '[' || c == '{') ++depth;
        if (c == ')' || c == ']' || c == '}') --depth;
        if (c == '{' && depth == 1) block = true;
        if (c == ',' && depth == 0) {
            declarators.push_back({declarator_begin, i});
            declarator_begin = i + 1;
        }
    }
    // With no ';', the scan is sent to the end of the code.
    if (i >= code.size()) return i;
    declarators.push_back({declarator_begin, i});
    // A block, with its instance, is passed over whole, up to and after its ';'.
    if (block) return i + 1;

    UniformDeclaration declaration;
    declaration.start = start;
    declaration.semicolon = i;
    for (std::size_t d = 0; d < declarators.size(); ++d) {
        std::optional<Declarator> parsed =
            declarator(code, declarators[d], d == 0 ? &declaration.type : nullptr);
        // One declarator that does not parse drops the whole declaration, including initialisers
        // read before it.
        if (!parsed) return i + 1;  // not declarators that this reading knows: left as written
        if (parsed->initialised) declaration.initialised.push_back(std::move(parsed->parsed));
    }
    // Declarations with no initialiser are not listed.
    if (!declaration.initialised.empty()) found.push_back(std::move(declaration));
    return i + 1;
}

}  // namespace

std::vector<UniformDeclaration> find_uniform_declarations(const SourceLines& source) {
    const std::string& code = source.code();
    std::vector<UniformDeclaration> found;
    for_each_uniform_keyword(source, [&](std::size_t begin, std::size_t end) {
        return read_declaration(code, begin, end, found);
    });
    return found;
}

}  // namespace brelvik::glsl_es
