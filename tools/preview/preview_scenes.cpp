// Building and rebuilding the preview's scenes.
#include "preview_scenes.hpp"

#include <utility>
#include <variant>

#include "demo_scenes.hpp"
#include "tavolune/scene_program.hpp"
#include "timeline.hpp"

namespace brelvik::preview {

namespace {

// Builds the scene's program from its fragment file; on failure keeps the scene as it was.
template <typename Scene>
void try_rebuild(OptionalScene<Scene>& slot, std::optional<PreviewScenes::Failure>& failure,
                 std::string_view fragment_path, const std::string& changed_file) {
    auto built = tavolune::try_build_scene_program(fragment_path);
    if (auto* error = std::get_if<tavolune::SceneProgramError>(&built)) {
        failure = PreviewScenes::Failure{changed_file, std::move(error->description)};
        return;
    }
    auto& program = std::get<gl_toolkit::ShaderProgram>(built);
    InitialUniforms initial(program);
    // The old scene (and its program) goes before the new one takes its place.
    slot.scene.reset();
    slot.scene.emplace(std::move(program));
    slot.initial.emplace(std::move(initial));
    failure.reset();
}

}  // namespace

PreviewScenes::PreviewScenes() {
    prepare_drawing(frame_width, frame_height);
    rebuild({.fractals = true}, std::string(file_name_of(tavolune::fractals_shader_path)));
    rebuild({.balls = true}, std::string(file_name_of(tavolune::balls_shader_path)));
}

std::vector<std::string> PreviewScenes::rebuild(SceneSet scenes, const std::string& changed_file) {
    std::vector<std::string> failures;
    if (scenes.fractals) {
        try_rebuild(fractals_, fractals_failure_, tavolune::fractals_shader_path, changed_file);
        if (fractals_failure_) failures.push_back(fractals_failure_->description);
    }
    if (scenes.balls) {
        try_rebuild(balls_, balls_failure_, tavolune::balls_shader_path, changed_file);
        if (balls_failure_) failures.push_back(balls_failure_->description);
    }
    return failures;
}

void PreviewScenes::draw(float elapsed_ms) const {
    draw_timeline_frame(elapsed_ms, balls_, fractals_);
}

void PreviewScenes::draw_still(float elapsed_ms, double refresh_hz) const {
    const SceneTime still = scene_for(elapsed_ms);
    std::optional<float> before_ms;
    if (const auto before = frame_before_still(elapsed_ms, refresh_hz)) {
        const SceneTime frame_before = scene_for(*before);
        if (frame_before.scene == still.scene) before_ms = frame_before.scene_ms;
    }
    if (still.scene == SceneKind::balls) {
        balls_.prepare_still(before_ms);
    } else {
        fractals_.prepare_still(before_ms);
    }
    draw(elapsed_ms);
}

std::vector<std::string> PreviewScenes::failing_files() const {
    std::vector<std::string> files;
    for (const auto* failure : {&fractals_failure_, &balls_failure_}) {
        if (*failure && (files.empty() || files.back() != (*failure)->changed_file)) {
            files.push_back((*failure)->changed_file);
        }
    }
    return files;
}

std::vector<std::string> PreviewScenes::failure_descriptions() const {
    std::vector<std::string> descriptions;
    for (const auto* failure : {&fractals_failure_, &balls_failure_}) {
        if (*failure) descriptions.push_back((*failure)->description);
    }
    return descriptions;
}

}  // namespace brelvik::preview
