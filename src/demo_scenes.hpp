// The start-up of drawing once a context is current: multisampling, the quad and both scenes.
#pragma once

#include "tavolune/balls_scene.hpp"
#include "tavolune/fractals_scene.hpp"
#include "tavolune/shader_folder.hpp"

namespace brelvik {

// Built fractals first, as the demo builds them; released in the reverse order, balls first.
struct DemoScenes {
    tavolune::FractalsScene fractals;
    tavolune::BallsScene balls;
};

// Enables multisampling and creates the quad, which leaves its vertex array bound and the viewport
// at (0, 0, viewport_width, viewport_height). The demo's viewport is its frame size. Once per
// context: the quad is the context's and goes with it.
void prepare_drawing(int viewport_width, int viewport_height);

// prepare_drawing, then both scenes from their shader files; a failure to build one is fatal.
DemoScenes start_drawing(int viewport_width, int viewport_height);

// Both scenes from the shader files of the folder given, for the tools and tests that draw the demo
// from a folder of their choosing, on a context whose drawing was prepared once.
DemoScenes build_demo_scenes(const tavolune::ShaderFolder& folder);

}  // namespace brelvik
