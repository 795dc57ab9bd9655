// The start-up of drawing once a context is current: the entry points, multisampling, the quad and
// both scenes.
#pragma once

#include <array>
#include <initializer_list>
#include <variant>

#include "gl/gl_functions.hpp"
#include "tavolune/balls_scene.hpp"
#include "tavolune/fractals_scene.hpp"
#include "tavolune/scene_program.hpp"
#include "tavolune/shader_folder.hpp"

namespace brelvik {

// Built fractals first, as the demo builds them; released in the reverse order, balls first.
struct DemoScenes {
    tavolune::FractalsScene fractals;
    tavolune::BallsScene balls;
};

// Resolves the demo's entry points through the current context; a player of the demo that calls
// more of GL resolves gl::load_player_tables instead.
void load_tables(gl::Resolver resolve);

// Enables multisampling and creates the quad, which leaves its vertex array bound and the viewport
// at (0, 0, viewport_width, viewport_height). The demo's viewport is its frame size. Once per
// context, after its tables: the quad is the context's and goes with it.
void prepare_drawing(int viewport_width, int viewport_height);

// The demo's start-up of drawing on the context just made current, in its order: the tables, then
// prepare_drawing, then both scenes from the demo's shader files. A failure to build one is fatal.
DemoScenes start_drawing(gl::Resolver resolve, int viewport_width, int viewport_height);

// Both scenes from the shader files of the folder given, for the tools and tests that draw the demo
// from a folder of their choosing, on a context whose drawing was prepared once.
DemoScenes build_demo_scenes(const tavolune::ShaderFolder& folder);

// Both scenes for a player, from the texts of the folder's files in ShaderFolder::file_names()'s
// order (each the text or why it could not be had), their programs built in the dialect with their
// initial values kept, fractals first. The first failure, as the demo describes it, is the result
// instead.
std::variant<DemoScenes, tavolune::SceneProgramError> try_build_demo_scenes(
    const tavolune::ShaderFolder& folder, const std::array<import_utils::LoadedText, 3>& texts,
    gl_toolkit::Dialect dialect);

// Draws the quad once with each program into one pixel of the bound framebuffer, writing no
// parameter: a driver generates a program's code at its first draw, which this makes happen now
// rather than on a frame that is timed. It leaves that one-pixel viewport.
void prime_programs(std::initializer_list<GLuint> programs);

}  // namespace brelvik
