// The demo's two scenes built from the fetched files as WebGL 2 programs, with their initial
// values.
#pragma once

#include <array>
#include <optional>
#include <variant>
#include <vector>

#include "demo_scenes.hpp"
#include "glsl_es/uniform_initialiser.hpp"
#include "import_utils/file_loader.hpp"
#include "tavolune/scene_program.hpp"

namespace brelvik::web {

class EsScenes {
public:
    // The shader folder's files, fractals first and the vertex shader last, as the page asks for
    // them, by the paths the demo reads.
    static std::vector<std::string> file_paths();

    // Builds the fractals scene, then the balls scene, from the files' texts in file_paths()'s
    // order (each the text or why it could not be had): each text turned into GLSL ES, then the
    // initial values that ES cannot hold set after the link. The first failure, as the demo
    // describes it, is the result instead.
    static std::variant<EsScenes, tavolune::SceneProgramError> build(
        const std::array<import_utils::LoadedText, 3>& files);

    const DemoScenes& scenes() const { return scenes_; }
    // Each program's initial values again, as before its scene's first frame.
    void restore_initial_values() const;

private:
    EsScenes(DemoScenes scenes, std::vector<gl_toolkit::UniformInitialiser> fractals_initial,
             std::vector<gl_toolkit::UniformInitialiser> balls_initial);

    DemoScenes scenes_;
    std::vector<gl_toolkit::UniformInitialiser> fractals_initial_;
    std::vector<gl_toolkit::UniformInitialiser> balls_initial_;
};

}  // namespace brelvik::web
