// Building and rebuilding the preview's scenes.
#include "preview/preview_scenes.hpp"

#include <algorithm>
#include <cstdio>
#include <span>
#include <utility>
#include <variant>

#include "demo_scenes.hpp"
#include "frame_size.hpp"
#include "gl/player_functions.hpp"
#include "glsl_es/es_source.hpp"
#include "preview/error_panel_text.hpp"
#include "tavolune/balls_overwrites.hpp"
#include "tavolune/scene_program.hpp"
#include "timeline.hpp"

namespace brelvik::preview {

namespace {

using tavolune::SceneSet;

// The file a failed build names: the source that failed, or for a link failure, which involves
// both, the one whose change brought it about.
std::string file_at_fault(gl_toolkit::BuildStage stage, std::string_view fragment_name,
                          const std::string& changed_file) {
    // The build stage decides the blame: a fragment failure names this scene's shader, a vertex
    // failure names the shared vertex shader, and a link failure names whichever file was just
    // saved. For example, a link failure after a save of the vertex shader names the vertex
    // shader.
    switch (stage) {
        case gl_toolkit::BuildStage::fragment:
            return std::string(fragment_name);
        case gl_toolkit::BuildStage::vertex:
            return std::string(tavolune::vertex_shader_name);
        case gl_toolkit::BuildStage::link:
            break;
    }
    return changed_file;
}

// Builds the scene's program from the texts; on failure keeps the scene as it was. Whether it
// built.
template <typename Scene>
bool try_rebuild(OptionalScene<Scene>& slot, std::optional<PreviewScenes::Failure>& failure,
                 const tavolune::ShaderFolder& folder, std::string_view fragment_name,
                 const import_utils::LoadedText& fragment, const import_utils::LoadedText& vertex,
                 const std::string& changed_file) {
    // The result holds either a linked program or an error that names the stage that failed.
    auto built = tavolune::try_build_scene_program(folder, fragment_name, fragment, vertex,
                                                   gl_toolkit::Dialect::desktop);
    if (auto* error = std::get_if<tavolune::SceneProgramError>(&built)) {
        // The members of a braced initialiser are evaluated left to right, so the log is taken
        // from the description before the description is moved out.
        failure = PreviewScenes::Failure{file_at_fault(error->stage, fragment_name, changed_file),
                                         driver_log_of(error->description),
                                         std::move(error->description)};
        // The slot is left as it was, so the old scene keeps drawing, and the newest failure
        // replaces any earlier one.
        return false;
    }
    auto& program = std::get<gl_toolkit::ShaderProgram>(built);
    // The old scene (and its program) goes before the new one takes its place.
    slot.built.reset();
    slot.built.emplace(Scene(std::move(program)));
    // A successful build clears that scene's failure, which drops it from failing_files() and
    // failures().
    failure.reset();
    return true;
}

}  // namespace

// Builds the fractals scene first, then the balls scene, each named as its own changed file, so a
// link failure at start blames that scene's shader.
PreviewScenes::PreviewScenes(tavolune::ShaderFolder folder, const ShaderTexts& texts)
    : folder_(std::move(folder)) {
    rebuild({.fractals = true}, texts, std::string(tavolune::fractals_shader_name));
    rebuild({.balls = true}, texts, std::string(tavolune::balls_shader_name));
}

// The result marks only the scenes that were asked for and built; a scene that was not asked for
// stays false.
SceneSet PreviewScenes::rebuild(SceneSet scenes, const ShaderTexts& texts,
                                const std::string& changed_file) {
    SceneSet built;
    if (scenes.fractals) {
        built.fractals =
            try_rebuild(fractals_, fractals_failure_, folder_, tavolune::fractals_shader_name,
                        texts.fractals, texts.vertex, changed_file);
        // The new scene object starts without the session's keys, so the stored keys are applied
        // again.
        if (built.fractals) fractals_.built->scene.set_keys(fractals_keys_);
    }
    if (scenes.balls) {
        built.balls = try_rebuild(balls_, balls_failure_, folder_, tavolune::balls_shader_name,
                                  texts.balls, texts.vertex, changed_file);
        if (built.balls) balls_.built->scene.set_keys(balls_keys_);
    }
    return built;
}

// The keys are kept so that each later rebuild applies them to the new program.
void PreviewScenes::set_fractals_keys(const tavolune::FractalsKeys& keys) {
    fractals_keys_ = keys;
    if (fractals_.built) fractals_.built->scene.set_keys(keys);
}

// The uniform is found by name in the program's uniform list, and only its first float is read
// back. The result is 0 when the scene is missing or has no uniform of that name.
float PreviewScenes::uniform_value(tavolune::KeysScene scene, const std::string& uniform) const {
    const bool balls = scene == tavolune::KeysScene::balls;
    if (balls ? !balls_.built : !fractals_.built) return 0.0f;
    const gl_toolkit::ShaderProgram& shader =
        balls ? balls_.built->scene.shader() : fractals_.built->scene.shader();
    for (const gl_toolkit::UniformInfo& row : shader.uniforms()) {
        if (row.name != uniform) continue;
        float value = 0.0f;
        gl::player_api.glGetUniformfv(shader.program(), row.location, &value);
        return value;
    }
    return 0.0f;
}

void PreviewScenes::set_balls_keys(const tavolune::SceneKeys& keys) {
    balls_keys_ = keys;
    if (balls_.built) balls_.built->scene.set_keys(keys);
}

// Only scenes that are both asked for and built are primed; a missing scene is skipped.
void PreviewScenes::prime(SceneSet scenes) const {
    if (scenes.fractals && fractals_.built)
        prime_programs({fractals_.built->scene.shader().program()});
    if (scenes.balls && balls_.built) prime_programs({balls_.built->scene.shader().program()});
}

void PreviewScenes::draw(float elapsed_ms, DrawingSize size) const {
    draw_timeline_frame(elapsed_ms, balls_, fractals_, size);
}

// Whichever scene draw_still chooses to reset is put back to its program's own initial values.
void PreviewScenes::draw_still(float elapsed_ms, double refresh_hz) const {
    brelvik::draw_still(
        elapsed_ms, balls_, fractals_,
        [this](SceneKind scene) {
            if (scene == SceneKind::balls) {
                balls_.restore_initial_values();
            } else {
                fractals_.restore_initial_values();
            }
        },
        refresh_hz);
}

std::vector<PreviewScenes::Overwritten> PreviewScenes::overwritten_initialisers(
    const ShaderTexts&) const {
    std::vector<Overwritten> overwritten;
    // Only the balls scene is checked; the texts argument plays no part in the result.
    if (!balls_.built) return overwritten;
    for (const auto& uniform : tavolune::overwritten_uniforms(balls_.built->scene))
        overwritten.push_back({uniform.uniform, uniform.note});
    return overwritten;
}

std::vector<std::string> PreviewScenes::failing_files() const {
    std::vector<std::string> files;
    // If both scenes fail on the same file, such as the shared vertex shader, the file is listed
    // once, and fractals is checked first.
    for (const auto* failure : {&fractals_failure_, &balls_failure_}) {
        if (*failure && std::find(files.begin(), files.end(), (*failure)->file) == files.end()) {
            files.push_back((*failure)->file);
        }
    }
    return files;
}

std::vector<PreviewScenes::Failure> PreviewScenes::failures() const {
    std::vector<Failure> found;
    // When both failures name the same file, the fractals failure is kept and the balls one is
    // dropped.
    for (const auto* failure : {&fractals_failure_, &balls_failure_}) {
        if (*failure && std::none_of(found.begin(), found.end(), [&](const Failure& seen) {
                return seen.file == (*failure)->file;
            })) {
            found.push_back(**failure);
        }
    }
    return found;
}

std::vector<std::string> PreviewScenes::failure_descriptions(SceneSet scenes) const {
    // Unlike failures(), this keeps both descriptions even when they name the same file.
    std::vector<std::string> descriptions;
    if (scenes.fractals && fractals_failure_)
        descriptions.push_back(fractals_failure_->description);
    if (scenes.balls && balls_failure_) descriptions.push_back(balls_failure_->description);
    return descriptions;
}

}  // namespace brelvik::preview
