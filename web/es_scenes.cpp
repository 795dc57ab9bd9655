// The scenes' programs in the form WebGL 2 compiles.
#include "web/es_scenes.hpp"

#include <cstdio>
#include <string>
#include <utility>

#include "glsl_es/es_initial_values.hpp"
#include "glsl_es/es_source.hpp"
#include "glsl_es/stage_initial_values.hpp"
#include "tavolune/shader_folder.hpp"

namespace brelvik::web {

namespace {

using tavolune::SceneProgramError;
using tavolune::ShaderFolder;

// The position of name in the folder's file list, which is also its index into the files array;
// name must be one of the list's names, because the loop stops only on a match.
std::size_t index_of_file(std::string_view name) {
    const auto& names = ShaderFolder::file_names();
    std::size_t index = 0;
    while (names[index] != name) ++index;
    return index;
}

// A text in GLSL ES; one that could not be read stays the reason it could not.
struct EsText {
    import_utils::LoadedText text;
    gl_toolkit::EsSource source;
};

// A text that was read is converted to GLSL ES for the given stage. A text that could not be read
// passes through unchanged with an empty EsSource, so the build reports that reason instead.
EsText to_es(const import_utils::LoadedText& text, gl_toolkit::BuildStage stage) {
    const auto* glsl = std::get_if<std::string>(&text);
    if (glsl == nullptr) return {text, {}};
    gl_toolkit::EsSource source = gl_toolkit::to_es_source(*glsl, stage);
    // Braced members are initialised in order, so the LoadedText copies source.text before source
    // is moved into the second member.
    return {import_utils::LoadedText(source.text), std::move(source)};
}

// A scene's program from its fragment text and the shared vertex text, with the initial values
// of both stages worked out and set.
std::variant<gl_toolkit::ShaderProgram, SceneProgramError> build_program(
    std::string_view fragment_name, const std::array<import_utils::LoadedText, 3>& files,
    std::vector<gl_toolkit::UniformInitialiser>& initial) {
    // These paths name each stage in build errors, in initial-value evaluation and in the notes
    // printed below.
    const ShaderFolder folder = ShaderFolder::of_demo();
    const std::string fragment_path = folder.path_of(fragment_name);
    const std::string vertex_path = folder.path_of(tavolune::vertex_shader_name);
    EsText fragment = to_es(files[index_of_file(fragment_name)], gl_toolkit::BuildStage::fragment);
    EsText vertex =
        to_es(files[index_of_file(tavolune::vertex_shader_name)], gl_toolkit::BuildStage::vertex);
    // Only the texts are moved into the build; fragment.source and vertex.source stay alive,
    // because evaluating the initial values needs them.
    auto built = tavolune::try_build_scene_program(fragment_path, std::move(fragment.text),
                                                   std::move(vertex.text));
    auto* program = std::get_if<gl_toolkit::ShaderProgram>(&built);
    // A compile or link failure is returned as it is, and initial has not been touched.
    if (program == nullptr) return built;
    struct Stage {
        const gl_toolkit::EsSource& source;
        const std::string& path;
        gl_toolkit::BuildStage stage;
    };
    // Vertex comes first and fragment second, so found[0] and found[1] line up with vertex_values
    // and fragment_values below.
    const Stage stages[] = {{vertex.source, vertex_path, gl_toolkit::BuildStage::vertex},
                            {fragment.source, fragment_path, gl_toolkit::BuildStage::fragment}};
    std::vector<gl_toolkit::UniformInitialiser> found[2];
    for (std::size_t i = 0; i < 2; ++i) {
        const Stage& stage = stages[i];
        auto values =
            gl_toolkit::evaluate_initial_values(program->program(), stage.source, stage.path);
        // The first stage whose initial values cannot be evaluated ends the build, and the error
        // names that stage; initial is still untouched, since nothing is appended until every
        // check has passed.
        if (auto* error = std::get_if<gl_toolkit::InitialValuesError>(&values)) {
            return SceneProgramError{error->description, stage.stage};
        }
        found[i] = std::move(std::get<std::vector<gl_toolkit::UniformInitialiser>>(values));
    }
    const gl_toolkit::StageInitialValues vertex_values{vertex_path, vertex.source, found[0]};
    const gl_toolkit::StageInitialValues fragment_values{fragment_path, fragment.source, found[1]};
    // The desktop's linker refuses what the browser's cannot see, in the desktop's own words.
    if (const auto refusal = gl_toolkit::cross_stage_refusal(vertex_values, fragment_values)) {
        return SceneProgramError{"cannot build the program of " + fragment_path + ": " + *refusal,
                                 gl_toolkit::BuildStage::link};
    }
    // Non-finite values are only reported on stderr, vertex first; they do not stop the build.
    for (const auto* stage : {&vertex_values, &fragment_values}) {
        for (const std::string& note : gl_toolkit::non_finite_notes(*stage))
            std::fprintf(stderr, "%s\n", note.c_str());
    }
    // The vertex values are appended, then the fragment values, to what the caller passed in. The
    // caller keeps this vector to set the values again later.
    for (auto& values : found) initial.insert(initial.end(), values.begin(), values.end());
    gl_toolkit::set_initial_values(program->program(), initial);
    return built;
}

}  // namespace

// Paths follow file_names() order, and build() indexes its files array by that same order.
std::vector<std::string> EsScenes::file_paths() {
    const ShaderFolder folder = ShaderFolder::of_demo();
    std::vector<std::string> paths;
    for (const std::string& name : ShaderFolder::file_names())
        paths.push_back(folder.path_of(name));
    return paths;
}

std::variant<EsScenes, SceneProgramError> EsScenes::build(
    const std::array<import_utils::LoadedText, 3>& files) {
    std::vector<gl_toolkit::UniformInitialiser> fractals_initial;
    std::vector<gl_toolkit::UniformInitialiser> balls_initial;
    // Fractals is built first; if it fails, balls is never built.
    auto fractals = build_program(tavolune::fractals_shader_name, files, fractals_initial);
    if (auto* error = std::get_if<SceneProgramError>(&fractals)) return std::move(*error);
    auto balls = build_program(tavolune::balls_shader_name, files, balls_initial);
    if (auto* error = std::get_if<SceneProgramError>(&balls)) return std::move(*error);
    // Each program is moved out of its variant into its scene, and the initial values move into
    // the new object.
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

// The recorded values are set again on both linked programs; nothing in this object changes.
void EsScenes::restore_initial_values() const {
    gl_toolkit::set_initial_values(scenes_.fractals.shader().program(), fractals_initial_);
    gl_toolkit::set_initial_values(scenes_.balls.shader().program(), balls_initial_);
}

}  // namespace brelvik::web
