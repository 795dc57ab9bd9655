// A desktop GLSL source turned into the GLSL ES 3.00 that WebGL 2 compiles.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "gl_toolkit/build_error.hpp"

namespace brelvik::glsl_es {

// A uniform that the desktop source declares with an initialiser.
struct EsInitialised {
    std::string name;  // the declarator's name, without its array size
    int line = 0;      // the line of the file that its declaration starts on
    bool operator==(const EsInitialised&) const = default;
};

struct EsSource {
    // The program's ES text: the uniforms without their initialisers.
    std::string text;
    // The same text as the shader that works the initial values out (evaluate_initial_values):
    // after each such declaration, a const brelvik_init_K of the initialiser's very expression,
    // and the macro BRELVIK_INIT_K beside it, so that the preprocessor keeps or drops both with
    // the declaration; the stage's own inputs and outputs become plain variables and main is
    // renamed, for the evaluator's main to be appended. Empty when nothing is initialised.
    std::string evaluator;
    // K's uniform is initialised[K].
    std::vector<EsInitialised> initialised;
    // A GLSL ES source, whose text is the source as written: a program may not mix it with a
    // desktop one.
    bool written_as_es = false;
};

// The text is first read as the preprocessor reads it: CR LF and a lone CR end a line, and each
// comment is blanked, its line endings kept. A version line that the desktop refuses (or none, or
// one older than 1.40) makes the text only "#version 300 es" and an #error at the line with the
// desktop's reason; a GLSL ES source is kept as written. Otherwise "#version 300 es" opens the
// first line (the source's own version line, which only blank lines and comments may precede, is
// blanked), a default precision for floats, ints and each opaque type named is put before the first
// declaration or statement, after every #extension line and outside every conditional, each uniform
// block becomes plain uniforms, and each uniform initialiser is cut out (an array declared "[]"
// takes its constructor's size). #line directives keep every line at its number in the file, or
// counted on from the file's own #line, so a compiler's log names the lines the desktop's names.
// Initialisers are not judged here: what GLSL takes as one is a constant expression after the
// preprocessor, which only the compiler reads right. A declaration that does not parse as uniform
// declarators is left as it is, for the compiler to name.
EsSource to_es_source(std::string_view glsl, gl_toolkit::BuildStage stage);

}  // namespace brelvik::glsl_es
