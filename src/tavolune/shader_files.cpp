// Loading and building of a scene's program, fatal on any failure.
#include "shader_files.hpp"

#include <utility>
#include <variant>

#include "../fatal_error.hpp"
#include "../import_utils/file_loader.hpp"
#include "../quoted_text.hpp"

namespace brelvik::tavolune {

// Reads the fragment file and then the vertex file, and passes them to ShaderProgram::build
// fragment first; a BuildError becomes a FatalError that names the fragment path and quotes the
// error's text.
gl_toolkit::ShaderProgram build_scene_program(std::string_view fragment_path) {
    std::string fragment = import_utils::load_shader_source(fragment_path);
    std::string vertex = import_utils::load_shader_source(vertex_shader_path);
    auto built = gl_toolkit::ShaderProgram::build(std::move(fragment), std::move(vertex));
    if (auto* error = std::get_if<gl_toolkit::BuildError>(&built)) {
        throw FatalError("cannot build the program of " + std::string(fragment_path) + ": " +
                         quoted_text(error->text));
    }
    // Moves the program out, since the variant is about to be discarded.
    return std::move(std::get<gl_toolkit::ShaderProgram>(built));
}

}  // namespace brelvik::tavolune
