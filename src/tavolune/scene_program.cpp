// Loading and building of a scene's program.
#include "tavolune/scene_program.hpp"

#include <utility>

#include "diagnostics/fatal_error.hpp"
#include "import_utils/file_loader.hpp"

namespace brelvik::tavolune {

namespace {

// Every overload's one way down: a text that could not be read is the error, the fragment's first;
// the texts read are built as glsl_es builds a program.
std::variant<gl_toolkit::ShaderProgram, SceneProgramError> build_read(
    const glsl_es::ProgramPaths& paths, import_utils::LoadedText fragment,
    import_utils::LoadedText vertex, gl_toolkit::Dialect dialect, glsl_es::InitialValuesKept kept) {
    // The fragment's read error is checked first, so when both texts failed, the fragment is the
    // one blamed.
    if (auto* error = std::get_if<import_utils::LoadError>(&fragment))
        return SceneProgramError{std::move(error->description), gl_toolkit::BuildStage::fragment};
    if (auto* error = std::get_if<import_utils::LoadError>(&vertex))
        return SceneProgramError{std::move(error->description), gl_toolkit::BuildStage::vertex};
    // Both texts are known to hold strings here, because either LoadError has already returned.
    return glsl_es::build_program({.vertex = std::move(std::get<std::string>(vertex)),
                                   .fragment = std::move(std::get<std::string>(fragment))},
                                  paths, dialect, kept);
}

// Turns the error into a FatalError that carries only its description, or moves the program out of
// the variant.
gl_toolkit::ShaderProgram or_fatal(
    std::variant<gl_toolkit::ShaderProgram, SceneProgramError> built) {
    if (auto* error = std::get_if<SceneProgramError>(&built)) throw FatalError(error->description);
    return std::move(std::get<gl_toolkit::ShaderProgram>(built));
}

}  // namespace

// Reads both files in turn, turns a FatalError thrown by either read into an error blamed on that
// stage, then builds through the overload that takes texts.
std::variant<gl_toolkit::ShaderProgram, SceneProgramError> try_build_scene_program(
    std::string_view fragment_path) {
    // Declared outside the try blocks so that the texts outlive them and can be moved into the
    // build.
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
    // The path overload always builds the desktop dialect with no initial values kept, which is
    // why reset() writes nothing for a demo program.
    return build_read({std::string(vertex_shader_path), std::string(fragment_path)},
                      std::move(fragment), std::move(vertex), gl_toolkit::Dialect::desktop,
                      glsl_es::InitialValuesKept::none);
}

std::variant<gl_toolkit::ShaderProgram, SceneProgramError> try_build_scene_program(
    const ShaderFolder& folder, std::string_view fragment_name, import_utils::LoadedText fragment,
    import_utils::LoadedText vertex, gl_toolkit::Dialect dialect) {
    // The folder overload alone keeps initial values and takes the caller's dialect; the paths
    // come from path_of, so messages name the files as the folder gives them.
    return build_read({folder.path_of(vertex_shader_name), folder.path_of(fragment_name)},
                      std::move(fragment), std::move(vertex), dialect,
                      glsl_es::InitialValuesKept::kept);
}

gl_toolkit::ShaderProgram build_scene_program(std::string_view fragment_path) {
    return or_fatal(try_build_scene_program(fragment_path));
}

gl_toolkit::ShaderProgram build_scene_program(const ShaderFolder& folder,
                                              std::string_view fragment_name) {
    // Both texts are read before anything is checked, so the vertex file is read even when the
    // fragment's read failed; a failed read comes back inside the LoadedText and becomes fatal
    // through build_read and or_fatal.
    import_utils::LoadedText fragment = folder.read(fragment_name);
    import_utils::LoadedText vertex = folder.read(vertex_shader_name);
    return or_fatal(build_read({folder.path_of(vertex_shader_name), folder.path_of(fragment_name)},
                               std::move(fragment), std::move(vertex), gl_toolkit::Dialect::desktop,
                               glsl_es::InitialValuesKept::none));
}

}  // namespace brelvik::tavolune
