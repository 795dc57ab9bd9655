// Loading and building of a scene's program.
#include "scene_program.hpp"

#include <utility>

#include "../fatal_error.hpp"
#include "../import_utils/file_loader.hpp"
#include "../quoted_text.hpp"

namespace brelvik::tavolune {

std::variant<gl_toolkit::ShaderProgram, SceneProgramError> try_build_scene_program(
    std::string_view fragment_path) {
    try {
        std::string fragment = import_utils::load_shader_source(fragment_path);
        std::string vertex = import_utils::load_shader_source(vertex_shader_path);
        auto built = gl_toolkit::ShaderProgram::build(
            {.vertex = std::move(vertex), .fragment = std::move(fragment)});
        if (auto* error = std::get_if<gl_toolkit::BuildError>(&built)) {
            return SceneProgramError{"cannot build the program of " + std::string(fragment_path) +
                                     ": " + quoted_text(error->text)};
        }
        return std::move(std::get<gl_toolkit::ShaderProgram>(built));
    } catch (const FatalError& error) {
        return SceneProgramError{error.what()};
    }
}

gl_toolkit::ShaderProgram build_scene_program(std::string_view fragment_path) {
    auto built = try_build_scene_program(fragment_path);
    if (auto* error = std::get_if<SceneProgramError>(&built)) throw FatalError(error->description);
    return std::move(std::get<gl_toolkit::ShaderProgram>(built));
}

}  // namespace brelvik::tavolune
