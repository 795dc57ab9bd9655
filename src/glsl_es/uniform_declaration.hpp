// The uniform declarations of a source that give initialisers, as the rewrite reads them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "glsl_es/source_lines.hpp"

namespace brelvik::glsl_es {

// "uniform T a = x, b, c[2] = y;": its declarators that have an initialiser.
struct UniformDeclaration {
    struct Initialised {
        std::string name;
        std::string array;       // "[3]", "[]" or empty, on one line
        std::string expression;  // as written, on one line
        Span cut;                // the '=' and the expression, which the ES text loses
        Span array_at;           // the array's brackets, when it has them
    };
    std::size_t start = 0;      // the word "uniform"
    std::size_t semicolon = 0;  // its ';'
    std::string type;           // the first declarator's words before its name, on one line
    std::vector<Initialised> initialised;
};

// Every declaration outside directives that starts with the word "uniform", is not a block, parses
// as declarators and has at least one initialiser, in the order of the text.
std::vector<UniformDeclaration> find_uniform_declarations(const SourceLines& source);

// The text on one line: trimmed, its line endings spaces.
std::string on_one_line(std::string_view text);

}  // namespace brelvik::glsl_es
