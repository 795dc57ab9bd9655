// The demo's two scenes as the preview holds them: each may be missing until its files build.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "initial_uniforms.hpp"
#include "reload_planner.hpp"
#include "tavolune/balls_scene.hpp"
#include "tavolune/fractals_scene.hpp"

namespace brelvik::preview {

// A scene, or black where it has never built.
template <typename Scene>
struct OptionalScene {
    std::optional<Scene> scene;
    std::optional<InitialUniforms> initial;

    void draw(float ms, float width, float height) const {
        if (scene) {
            scene->draw(ms, width, height);
        } else {
            gl::api.glClear(GL_COLOR_BUFFER_BIT);
        }
    }
    // The parameters as after a frame at scene time before_ms, or as before the first frame.
    void prepare_still(std::optional<float> before_ms) const {
        if (!scene) return;
        if (before_ms) {
            scene->write_parameters_after(*before_ms);
        } else {
            initial->restore(scene->shader());
        }
    }
};

class PreviewScenes {
public:
    // Prepares drawing at the frame size as the demo does, then builds the fractals scene and the
    // balls scene, in the demo's order. A scene that does not build is left out; the reasons are in
    // errors().
    PreviewScenes();

    // Rebuilds the scenes in the set from their files after a change to changed_file. A scene that
    // builds replaces the old one; one that does not keeps the old one. The demo's descriptions of
    // the failures, in the order built.
    std::vector<std::string> rebuild(SceneSet scenes, const std::string& changed_file);

    // Draws the frame that the demo shows at this elapsed time into the bound framebuffer.
    void draw(float elapsed_ms) const;
    // Draws the still that the capture gives for this time: as the frame after the one a display
    // refresh earlier, whose parameters are written without drawing it. When that frame lies in
    // the other scene, or there is none, the scene shows its program's initial parameters, as at
    // its first frame in the demo.
    void draw_still(float elapsed_ms, double refresh_hz) const;

    // The files whose change made the last attempt at a scene fail, fractals first, each once: at
    // start, a scene's own fragment file.
    std::vector<std::string> failing_files() const;

    // The demo's descriptions of the last attempts that failed, fractals first.
    std::vector<std::string> failure_descriptions() const;

    // A scene's last failed attempt.
    struct Failure {
        std::string changed_file;
        std::string description;
    };

private:
    OptionalScene<tavolune::FractalsScene> fractals_;
    OptionalScene<tavolune::BallsScene> balls_;
    std::optional<Failure> fractals_failure_;
    std::optional<Failure> balls_failure_;
};

}  // namespace brelvik::preview
