// The names and texts of the shader folder.
#include "tavolune/shader_folder.hpp"

namespace brelvik::tavolune {

namespace {

// The path must be exactly the folder, one '/', then the name: without the length check, a path
// such as the folder followed by "/xtriangle.vert" would still end with the name.
constexpr bool names_file_in_folder(std::string_view path, std::string_view name) {
    return path.size() == demo_shader_folder.size() + 1 + name.size() &&
           path.substr(0, demo_shader_folder.size()) == demo_shader_folder &&
           path[demo_shader_folder.size()] == '/' && path.ends_with(name);
}
// If the full paths and the folder-plus-name constants drift apart, the build fails here instead
// of the demo and the tools reading different files.
static_assert(names_file_in_folder(fractals_shader_path, fractals_shader_name));
static_assert(names_file_in_folder(balls_shader_path, balls_shader_name));
static_assert(names_file_in_folder(vertex_shader_path, vertex_shader_name));

}  // namespace

// Built once on the first call; the order is fractals, balls, vertex.
const std::array<std::string, 3>& ShaderFolder::file_names() {
    static const std::array<std::string, 3> names = {std::string(fractals_shader_name),
                                                     std::string(balls_shader_name),
                                                     std::string(vertex_shader_name)};
    return names;
}

SceneSet ShaderFolder::scenes_using(std::string_view file_name) {
    // The vertex shader is shared, so a change to it concerns both scenes; any other name gives
    // the empty set.
    if (file_name == vertex_shader_name) return {.fractals = true, .balls = true};
    if (file_name == balls_shader_name) return {.balls = true};
    if (file_name == fractals_shader_name) return {.fractals = true};
    return {};
}

// The generic form keeps the separators as '/'.
std::string ShaderFolder::path_of(std::string_view file_name) const {
    // Joined with "/" on Windows too, so the files are named as the demo names them.
    return (folder_ / std::string(file_name)).generic_string();
}

import_utils::LoadedText ShaderFolder::read(std::string_view file_name) const {
    // The file is read through path_of, so a message shows the same path as the one that was read.
    return import_utils::read_shader_text(path_of(file_name));
}

}  // namespace brelvik::tavolune
