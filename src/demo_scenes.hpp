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
// at (0, 0, viewport_width, viewport_height). The demo's viewport is its frame size.
void prepare_drawing(int viewport_width, int viewport_height);

// prepare_drawing, then both scenes from their shader files; a failure to build one is fatal.
DemoScenes start_drawing(int viewport_width, int viewport_height);

// The same from the shader files of the folder given, for the tools and tests that draw the demo
// from a folder of their choosing.
DemoScenes start_drawing(int viewport_width, int viewport_height,
                         const tavolune::ShaderFolder& folder);

}  // namespace brelvik
