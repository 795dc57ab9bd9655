// The scenes' programs in the form WebGL 2 compiles.
#include "es_scenes.hpp"

#include <string>
#include <utility>

#include "gl_toolkit/es_source.hpp"
#include "tavolune/shader_folder.hpp"

namespace brelvik::web {

namespace {

using tavolune::SceneProgramError;
using tavolune::ShaderFolder;

std::size_t index_of_file(std::string_view name) {
    const auto& names = ShaderFolder::file_names();
    std::size_t index = 0;
    while (names[index] != name) ++index;
    return index;
}

// The text in GLSL ES, its lost initial values added to initial; a text that could not be read
// stays the reason it could not, and one that cannot be turned is the program's failure, named by
// the file's path.
std::variant<import_utils::LoadedText, SceneProgramError> to_es(
    const std::string& path, const import_utils::LoadedText& text,
    gl_toolkit::BuildStage stage, std::vector<gl_toolkit::UniformInitialiser>& initial) {
    const auto* glsl = std::get_if<std::string>(&text);
    if (glsl == nullptr) return text;
    auto converted = gl_toolkit::to_es_source(*glsl);
    if (auto* error = std::get_if<gl_toolkit::EsSourceError>(&converted)) {
        return SceneProgramError{"cannot build the program of " + path + ": " +
                                     error->description,
                                 stage};
    }
    auto& es = std::get<gl_toolkit::EsSource>(converted);
    initial.insert(initial.end(), es.initialisers.begin(), es.initialisers.end());
    return import_utils::LoadedText(std::move(es.text));
}

// A scene's program from its fragment text and the shared vertex text, with its initial values set.
std::variant<gl_toolkit::ShaderProgram, SceneProgramError> build_program(
    std::string_view fragment_name, const std::array<import_utils::LoadedText, 3>& files,
    std::vector<gl_toolkit::UniformInitialiser>& initial) {
    const ShaderFolder folder = ShaderFolder::of_demo();
    const std::string fragment_path = folder.path_of(fragment_name);
    auto fragment = to_es(fragment_path, files[index_of_file(fragment_name)],
                          gl_toolkit::BuildStage::fragment, initial);
    if (auto* error = std::get_if<SceneProgramError>(&fragment)) return std::move(*error);
    auto vertex = to_es(folder.path_of(tavolune::vertex_shader_name),
                        files[index_of_file(tavolune::vertex_shader_name)],
                        gl_toolkit::BuildStage::vertex, initial);
    if (auto* error = std::get_if<SceneProgramError>(&vertex)) return std::move(*error);
    auto built = tavolune::try_build_scene_program(
        fragment_path, std::get<import_utils::LoadedText>(std::move(fragment)),
        std::get<import_utils::LoadedText>(std::move(vertex)));
    if (auto* program = std::get_if<gl_toolkit::ShaderProgram>(&built)) {
        gl_toolkit::set_initial_values(program->program(), initial);
    }
    return built;
}

}  // namespace

std::vector<std::string> EsScenes::file_paths() {
    const ShaderFolder folder = ShaderFolder::of_demo();
    std::vector<std::string> paths;
    for (const std::string& name : ShaderFolder::file_names()) paths.push_back(folder.path_of(name));
    return paths;
}

std::variant<EsScenes, SceneProgramError> EsScenes::build(
    const std::array<import_utils::LoadedText, 3>& files) {
    std::vector<gl_toolkit::UniformInitialiser> fractals_initial;
    std::vector<gl_toolkit::UniformInitialiser> balls_initial;
    auto fractals = build_program(tavolune::fractals_shader_name, files, fractals_initial);
    if (auto* error = std::get_if<SceneProgramError>(&fractals)) return std::move(*error);
    auto balls = build_program(tavolune::balls_shader_name, files, balls_initial);
    if (auto* error = std::get_if<SceneProgramError>(&balls)) return std::move(*error);
    return EsScenes(
        DemoScenes{
            tavolune::FractalsScene(std::get<gl_toolkit::ShaderProgram>(std::move(fractals))),
            tavolune::BallsScene(std::get<gl_toolkit::ShaderProgram>(std::move(balls)))},
        std::move(fractals_initial), std::move(balls_initial));
}

EsScenes::EsScenes(DemoScenes scenes, std::vector<gl_toolkit::UniformInitialiser> fractals_initial,
                   std::vector<gl_toolkit::UniformInitialiser> balls_initial)
    : scenes_(std::move(scenes)),
      fractals_initial_(std::move(fractals_initial)),
      balls_initial_(std::move(balls_initial)) {}

void EsScenes::restore_initial_values() const {
    gl_toolkit::set_initial_values(scenes_.fractals.shader().program(), fractals_initial_);
    gl_toolkit::set_initial_values(scenes_.balls.shader().program(), balls_initial_);
}

}  // namespace brelvik::web
