// The demo's two scenes as the preview holds them: each may be missing until its files build.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "reload_planner.hpp"
#include "tavolune/balls_scene.hpp"
#include "tavolune/fractals_scene.hpp"

namespace brelvik::preview {

// A scene, or black where it has never built.
template <typename Scene>
struct OptionalScene {
    std::optional<Scene> scene;

    void draw(float ms, float width, float height) const {
        if (scene) {
            scene->draw(ms, width, height);
        } else {
            gl::api.glClear(GL_COLOR_BUFFER_BIT);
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
