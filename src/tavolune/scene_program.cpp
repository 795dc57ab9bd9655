// Loading and building of a scene's program.
#include "tavolune/scene_program.hpp"

#include <utility>

#include "diagnostics/fatal_error.hpp"
#include "diagnostics/quoted_text.hpp"
#include "import_utils/file_loader.hpp"

namespace brelvik::tavolune {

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
    if (auto* error = std::get_if<import_utils::LoadError>(&fragment))
        return SceneProgramError{std::move(error->description), gl_toolkit::BuildStage::fragment};
    if (auto* error = std::get_if<import_utils::LoadError>(&vertex))
        return SceneProgramError{std::move(error->description), gl_toolkit::BuildStage::vertex};
    // The builder checks the vertex text for a NUL byte first, then the fragment text.
    const bool vertex_has_nul = std::get<std::string>(vertex).find('\0') != std::string::npos;
    try {
        auto built = gl_toolkit::ShaderProgram::build(
            {.vertex = std::move(std::get<std::string>(vertex)),
             .fragment = std::move(std::get<std::string>(fragment))});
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
