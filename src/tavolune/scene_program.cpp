// Loading and building of a scene's program.
#include "tavolune/scene_program.hpp"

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
#include "import_utils/file_loader.hpp"

namespace brelvik::tavolune {

namespace {

std::variant<gl_toolkit::ShaderProgram, SceneProgramError> build_texts(
    std::string_view fragment_path, import_utils::LoadedText fragment,
    import_utils::LoadedText vertex, gl_toolkit::Dialect dialect) {
    if (auto* error = std::get_if<import_utils::LoadError>(&fragment))
        return SceneProgramError{std::move(error->description), gl_toolkit::BuildStage::fragment};
    if (auto* error = std::get_if<import_utils::LoadError>(&vertex))
        return SceneProgramError{std::move(error->description), gl_toolkit::BuildStage::vertex};
    // The builder checks the vertex text for a NUL byte first, then the fragment text.
    const bool vertex_has_nul = std::get<std::string>(vertex).find('\0') != std::string::npos;
    try {
        auto built = gl_toolkit::ShaderProgram::build(
            {.vertex = std::move(std::get<std::string>(vertex)),
             .fragment = std::move(std::get<std::string>(fragment))},
            dialect);
        if (auto* error = std::get_if<gl_toolkit::BuildError>(&built)) {
            return SceneProgramError{"cannot build the program of " + std::string(fragment_path) +
                                         ": " + quoted_text(error->text),
                                     error->stage};
        }
        return std::move(std::get<gl_toolkit::ShaderProgram>(built));
    } catch (const FatalError& error) {
        // A NUL byte in a source: blamed on the text that holds it.
        return SceneProgramError{error.what(), vertex_has_nul ? gl_toolkit::BuildStage::vertex
                                                              : gl_toolkit::BuildStage::fragment};
    }
}

// The text in GLSL ES, and the source that the evaluator works from; a text that could not be read
// stays the reason it could not.
glsl_es::EsSource take_as_es(import_utils::LoadedText& text, gl_toolkit::BuildStage stage) {
    auto* glsl = std::get_if<std::string>(&text);
    if (glsl == nullptr) return {};
    glsl_es::EsSource source = glsl_es::to_es_source(*glsl, stage);
    *glsl = source.text;
    return source;
}

// The initial values of both stages of an ES program, worked out and set.
std::optional<SceneProgramError> set_es_initial_values(gl_toolkit::ShaderProgram& program,
                                                       const glsl_es::EsSource& vertex,
                                                       const std::string& vertex_path,
                                                       const glsl_es::EsSource& fragment,
                                                       const std::string& fragment_path) {
    struct Stage {
        const glsl_es::EsSource& source;
        const std::string& path;
        gl_toolkit::BuildStage stage;
    };
    const Stage stages[] = {{vertex, vertex_path, gl_toolkit::BuildStage::vertex},
                            {fragment, fragment_path, gl_toolkit::BuildStage::fragment}};
    std::vector<glsl_es::UniformInitialiser> found[2];
    for (std::size_t i = 0; i < 2; ++i) {
        const Stage& stage = stages[i];
        auto values = glsl_es::evaluate_initial_values(program.program(), stage.source, stage.path);
        if (auto* error = std::get_if<glsl_es::InitialValuesError>(&values)) {
            return SceneProgramError{error->description, stage.stage};
        }
        found[i] = std::move(std::get<std::vector<glsl_es::UniformInitialiser>>(values));
    }
    const glsl_es::StageInitialValues vertex_values{vertex_path, vertex, found[0]};
    const glsl_es::StageInitialValues fragment_values{fragment_path, fragment, found[1]};
    // The desktop's linker refuses what the browser's cannot see, in the desktop's own words.
    if (const auto refusal = glsl_es::cross_stage_refusal(vertex_values, fragment_values)) {
        return SceneProgramError{"cannot build the program of " + fragment_path + ": " + *refusal,
                                 gl_toolkit::BuildStage::link};
    }
    for (const auto* stage : {&vertex_values, &fragment_values}) {
        for (const std::string& note : glsl_es::non_finite_notes(*stage)) {
            std::fprintf(stderr, "%s\n", note.c_str());
        }
    }
    std::vector<glsl_es::UniformInitialiser> initial;
    for (auto& values : found) initial.insert(initial.end(), values.begin(), values.end());
    auto state = std::make_unique<glsl_es::InitialValues>(std::move(initial));
    state->restore(program.program());
    program.keep_initial_state(std::move(state));
    return std::nullopt;
}

}  // namespace

std::variant<gl_toolkit::ShaderProgram, SceneProgramError> try_build_scene_program(
    std::string_view fragment_path) {
    import_utils::LoadedText fragment;
    import_utils::LoadedText vertex;
    // The fragment file is read first; a failure there leaves the vertex file unread.
    try {
        fragment = import_utils::load_shader_source(fragment_path);
    } catch (const FatalError& error) {
        return SceneProgramError{error.what(), gl_toolkit::BuildStage::fragment};
    }
    try {
        vertex = import_utils::load_shader_source(vertex_shader_path);
    } catch (const FatalError& error) {
        return SceneProgramError{error.what(), gl_toolkit::BuildStage::vertex};
    }
    return try_build_scene_program(fragment_path, std::move(fragment), std::move(vertex));
}

std::variant<gl_toolkit::ShaderProgram, SceneProgramError> try_build_scene_program(
    std::string_view fragment_path, import_utils::LoadedText fragment,
    import_utils::LoadedText vertex) {
    return build_texts(fragment_path, std::move(fragment), std::move(vertex),
                       gl_toolkit::Dialect::desktop);
}

std::variant<gl_toolkit::ShaderProgram, SceneProgramError> try_build_scene_program(
    const ShaderFolder& folder, std::string_view fragment_name, import_utils::LoadedText fragment,
    import_utils::LoadedText vertex, gl_toolkit::Dialect dialect) {
    const std::string fragment_path = folder.path_of(fragment_name);
    glsl_es::EsSource es_fragment;
    glsl_es::EsSource es_vertex;
    if (dialect == gl_toolkit::Dialect::es) {
        es_fragment = take_as_es(fragment, gl_toolkit::BuildStage::fragment);
        es_vertex = take_as_es(vertex, gl_toolkit::BuildStage::vertex);
    }
    auto built = build_texts(fragment_path, std::move(fragment), std::move(vertex), dialect);
    auto* program = std::get_if<gl_toolkit::ShaderProgram>(&built);
    if (program == nullptr) return built;
    if (dialect == gl_toolkit::Dialect::desktop) {
        program->keep_initial_state(std::make_unique<glsl_es::InitialValues>(
            glsl_es::InitialValues::read_back(program->program())));
        return built;
    }
    if (auto error = set_es_initial_values(*program, es_vertex, folder.path_of(vertex_shader_name),
                                           es_fragment, fragment_path)) {
        return std::move(*error);
    }
    return built;
}

gl_toolkit::ShaderProgram build_scene_program(std::string_view fragment_path) {
    auto built = try_build_scene_program(fragment_path);
    if (auto* error = std::get_if<SceneProgramError>(&built)) throw FatalError(error->description);
    return std::move(std::get<gl_toolkit::ShaderProgram>(built));
}

gl_toolkit::ShaderProgram build_scene_program(const ShaderFolder& folder,
                                              std::string_view fragment_name) {
    import_utils::LoadedText fragment = folder.read(fragment_name);
    import_utils::LoadedText vertex = folder.read(vertex_shader_name);
    auto built = try_build_scene_program(folder.path_of(fragment_name), std::move(fragment),
                                         std::move(vertex));
    if (auto* error = std::get_if<SceneProgramError>(&built)) throw FatalError(error->description);
    return std::move(std::get<gl_toolkit::ShaderProgram>(built));
}

}  // namespace brelvik::tavolune
