// The demo's two scenes as the preview holds them: each may be missing until its files build.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "drawing_size.hpp"
#include "import_utils/file_loader.hpp"
#include "tavolune/balls_scene.hpp"
#include "tavolune/fractals_scene.hpp"
#include "tavolune/shader_folder.hpp"
#include "timeline.hpp"

namespace brelvik::preview {

// The texts the scenes are built from, each as read once from its file.
struct ShaderTexts {
    import_utils::LoadedText fractals;
    import_utils::LoadedText balls;
    import_utils::LoadedText vertex;
};

// A scene, or black where it has never built.
template <typename Scene>
struct OptionalScene {
    struct Built {
        Scene scene;
    };
    std::optional<Built> built;

    void draw(float ms, float width, float height) const {
        if (built) {
            built->scene.draw(ms, width, height);
        } else {
            gl::api.glClear(GL_COLOR_BUFFER_BIT);
        }
    }
    // The parameters as after a frame at scene time ms, without drawing it.
    void write_parameters_after(float ms) const {
        if (built) built->scene.write_parameters_after(ms);
    }
    // The parameters as before the scene's first frame: its program's own initial values.
    void restore_initial_values() const {
        if (built) built->scene.reset();
    }
};

class PreviewScenes {
public:
    // Builds the fractals scene and the balls scene from the texts, in the demo's order, on a
    // context whose drawing was prepared at the frame size. A scene that does not build is left
    // out; the reasons are in failure_descriptions(). The folder names the files in the messages.
    PreviewScenes(tavolune::ShaderFolder folder, const ShaderTexts& texts);

    // Rebuilds the scenes in the set from exactly these texts after a change to changed_file. A
    // scene that builds replaces the old one; one that does not keeps the old one. The scenes that
    // now draw with a new program.
    tavolune::SceneSet rebuild(tavolune::SceneSet scenes, const ShaderTexts& texts,
                               const std::string& changed_file);
    // The keys that drive the fractals scene, now and after every rebuild of it.
    void set_fractals_keys(const tavolune::FractalsKeys& keys);
    // What the scene's program gives the float uniform now (0 when it has none such or has not
    // built): a track added for it starts from there, and the picture does not jump.
    float uniform_value(tavolune::KeysScene scene, const std::string& uniform) const;
    // The keys that drive the balls scene's own float uniforms, now and after every rebuild.
    void set_balls_keys(const tavolune::SceneKeys& keys);

    // Draws once with each of the scenes' programs into a single pixel of the bound framebuffer:
    // the driver generates a program's code at its first draw, which this makes happen now. It
    // leaves that one-pixel viewport: the caller binds its target again to draw a frame.
    void prime(tavolune::SceneSet scenes) const;

    // Draws the frame that the demo shows at this elapsed time into the bound framebuffer, at the
    // frame's size or a smaller one.
    void draw(float elapsed_ms, DrawingSize size = full_drawing_size) const;
    // Draws the still that the capture gives for this time: as the frame after the one a display
    // refresh earlier, whose parameters are written without drawing it. When that frame lies in
    // the other scene, or there is none, the scene shows its program's initial parameters, as at
    // its first frame in the demo.
    void draw_still(float elapsed_ms, double refresh_hz = assumed_display_hz) const;

    // The uniforms of the balls scene whose own values (as its program holds them before its first
    // frame) the scene writes over after every frame: they show on the first frame only. One line
    // each, naming the uniform, what the scene writes and what to do instead; none while the scene
    // has not built. Asked right after a build, before the program draws.
    struct Overwritten {
        std::string uniform;
        std::string line;
    };
    std::vector<Overwritten> overwritten_initialisers(const ShaderTexts& texts) const;

    // The files that do not build, fractals first, each once.
    std::vector<std::string> failing_files() const;
    // The demo's descriptions of the last attempts that failed, fractals first, of the scenes in
    // the set.
    std::vector<std::string> failure_descriptions(tavolune::SceneSet scenes = {
                                                      .fractals = true, .balls = true}) const;

    // A scene's last failed attempt: the file at fault, the demo's description and the driver's
    // log as it came (empty where the failure was not the driver's).
    struct Failure {
        std::string file;
        std::string log;
        std::string description;
    };
    // The last failed attempts of the scenes that do not build, fractals first, one a file.
    std::vector<Failure> failures() const;

private:
    tavolune::ShaderFolder folder_;
    OptionalScene<tavolune::FractalsScene> fractals_;
    OptionalScene<tavolune::BallsScene> balls_;
    std::optional<Failure> fractals_failure_;
    std::optional<Failure> balls_failure_;
    tavolune::FractalsKeys fractals_keys_ = tavolune::FractalsKeys::built_in();
    tavolune::SceneKeys balls_keys_ = tavolune::SceneKeys::built_in(tavolune::KeysScene::balls);
};

}  // namespace brelvik::preview
