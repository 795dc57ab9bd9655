// A program built in a dialect from its two texts, with the initial values a player puts back.
#pragma once

#include <string>
#include <variant>

#include "gl_toolkit/build_error.hpp"
#include "gl_toolkit/dialect.hpp"
#include "gl_toolkit/shader_program.hpp"

namespace brelvik::glsl_es {

// Why a program could not be built: the demo's fatal description of it, word for word, and the
// text it is blamed on; a link failure is the two together.
struct ProgramError {
    std::string description;
    gl_toolkit::BuildStage stage = gl_toolkit::BuildStage::link;
};

// The files the two texts were read from, as every failure names them.
struct ProgramPaths {
    std::string vertex;
    std::string fragment;
};

// What the program keeps of its uniforms' values after the link. The demo's own programs keep
// nothing, so that they make no GL call beyond the demo's; a player's keep them, to put back.
enum class InitialValuesKept { none, kept };

// Builds the program in the dialect. On the desktop GL the texts are built as they are, and the
// values are read back when kept. For WebGL 2 each text is first turned into GLSL ES, which cannot
// initialise a uniform: the evaluator works out what the initialisers of the vertex text, then the
// fragment text, give, the two stages are checked against each other as the desktop's linker
// checks them, and the values are set and kept whatever `kept` says, as nothing else would give
// them. A note goes to stderr for each value that is not finite. Every failure (a compile or link
// failure, a NUL byte in a text, values that cannot be worked out or that the stages disagree on)
// comes back as the error, blamed on its text.
std::variant<gl_toolkit::ShaderProgram, ProgramError> build_program(gl_toolkit::ShaderSources texts,
                                                                    const ProgramPaths& paths,
                                                                    gl_toolkit::Dialect dialect,
                                                                    InitialValuesKept kept);

}  // namespace brelvik::glsl_es
