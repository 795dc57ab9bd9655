// The one way a program is built for a dialect: rewrite, build, the initial values, the check
// across the stages, and keeping them.
#include "glsl_es/dialect_program.hpp"

#include <cstdio>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "diagnostics/fatal_error.hpp"
#include "diagnostics/quoted_text.hpp"
#include "glsl_es/es_initial_values.hpp"
#include "glsl_es/es_source.hpp"
#include "glsl_es/initial_values.hpp"
#include "glsl_es/stage_initial_values.hpp"

namespace brelvik::glsl_es {

namespace {

// Wraps ShaderProgram::build so that each failure becomes a ProgramError. A BuildError keeps its
// own stage and quotes the info log, while a FatalError (a NUL byte) is blamed on one of the two
// texts.
std::variant<gl_toolkit::ShaderProgram, ProgramError> build_texts(gl_toolkit::ShaderSources texts,
                                                                  const ProgramPaths& paths,
                                                                  gl_toolkit::Dialect dialect) {
    // The builder checks the vertex text for a NUL byte first, then the fragment text.
    const bool vertex_has_nul = texts.vertex.find('\0') != std::string::npos;
    // texts is moved into the builder here, so the scan for a NUL byte has to run before this
    // line.
    try {
        auto built = gl_toolkit::ShaderProgram::build(std::move(texts), dialect);
        // The message names the fragment path even when the vertex text failed; the stage field
        // tells which text is to blame.
        if (auto* error = std::get_if<gl_toolkit::BuildError>(&built)) {
            return ProgramError{
                "cannot build the program of " + paths.fragment + ": " + quoted_text(error->text),
                error->stage};
        }
        return std::move(std::get<gl_toolkit::ShaderProgram>(built));
    } catch (const FatalError& error) {
        // A NUL byte in a source: blamed on the text that holds it.
        return ProgramError{error.what(), vertex_has_nul ? gl_toolkit::BuildStage::vertex
                                                         : gl_toolkit::BuildStage::fragment};
    }
}

// The initial values of both stages of an ES program, worked out and set.
std::optional<ProgramError> set_es_initial_values(gl_toolkit::ShaderProgram& program,
                                                  const EsSource& vertex, const EsSource& fragment,
                                                  const ProgramPaths& paths) {
    // Holds references to the caller's sources and paths, which outlive the loop, so nothing is
    // copied.
    struct Stage {
        const EsSource& source;
        const std::string& path;
        gl_toolkit::BuildStage stage;
    };
    const Stage stages[] = {{vertex, paths.vertex, gl_toolkit::BuildStage::vertex},
                            {fragment, paths.fragment, gl_toolkit::BuildStage::fragment}};
    // Index 0 is the vertex stage and 1 the fragment stage, evaluated in that order; a vertex
    // failure returns before the fragment text is evaluated.
    std::vector<UniformInitialiser> found[2];
    for (std::size_t i = 0; i < 2; ++i) {
        const Stage& stage = stages[i];
        auto values = evaluate_initial_values(program.program(), stage.source, stage.path);
        if (auto* error = std::get_if<InitialValuesError>(&values)) {
            return ProgramError{error->description, stage.stage};
        }
        // On success the variant holds the vector, so this std::get cannot throw.
        found[i] = std::move(std::get<std::vector<UniformInitialiser>>(values));
    }
    const StageInitialValues vertex_values{paths.vertex, vertex, found[0]};
    const StageInitialValues fragment_values{paths.fragment, fragment, found[1]};
    // The desktop's linker refuses what the browser's cannot see, in the desktop's own words.
    if (const auto refusal = cross_stage_refusal(vertex_values, fragment_values)) {
        // The disagreement is blamed on the link stage, where the desktop's linker would refuse
        // it.
        return ProgramError{"cannot build the program of " + paths.fragment + ": " + *refusal,
                            gl_toolkit::BuildStage::link};
    }
    // Non-finite values are only reported; they are still set and kept below.
    for (const auto* stage : {&vertex_values, &fragment_values}) {
        for (const std::string& note : non_finite_notes(*stage)) {
            std::fprintf(stderr, "%s\n", note.c_str());
        }
    }
    std::vector<UniformInitialiser> initial;
    // The combined list holds the vertex stage's values first, then the fragment stage's.
    for (auto& values : found) initial.insert(initial.end(), values.begin(), values.end());
    auto state = std::make_unique<InitialValues>(std::move(initial));
    // The values are written now, after the link and before any frame, because GLSL ES cannot give
    // them in the declaration.
    state->restore(program.program());
    program.keep_initial_state(std::move(state));
    return std::nullopt;
}

}  // namespace

std::variant<gl_toolkit::ShaderProgram, ProgramError> build_program(gl_toolkit::ShaderSources texts,
                                                                    const ProgramPaths& paths,
                                                                    gl_toolkit::Dialect dialect,
                                                                    InitialValuesKept kept) {
    // Desktop GLSL initialises uniforms itself, so the only extra step is reading the linked
    // values back, and only when asked.
    if (dialect == gl_toolkit::Dialect::desktop) {
        auto built = build_texts(std::move(texts), paths, dialect);
        auto* program = std::get_if<gl_toolkit::ShaderProgram>(&built);
        if (program != nullptr && kept == InitialValuesKept::kept) {
            program->keep_initial_state(
                std::make_unique<InitialValues>(InitialValues::read_back(program->program())));
        }
        return built;
    }
    // The EsSource objects stay alive after the build because set_es_initial_values reads them.
    // The build gets copies of their texts.
    const EsSource fragment = to_es_source(texts.fragment, gl_toolkit::BuildStage::fragment);
    const EsSource vertex = to_es_source(texts.vertex, gl_toolkit::BuildStage::vertex);
    auto built = build_texts({.vertex = vertex.text, .fragment = fragment.text}, paths, dialect);
    auto* program = std::get_if<gl_toolkit::ShaderProgram>(&built);
    // A compile or link failure returns before any evaluation.
    if (program == nullptr) return built;
    // An error here is returned in place of the program, which is then destroyed along with built.
    if (auto error = set_es_initial_values(*program, vertex, fragment, paths)) {
        return std::move(*error);
    }
    return built;
}

}  // namespace brelvik::glsl_es
