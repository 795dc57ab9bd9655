// Where the scenes' shader files are found, relative to the working directory.
#pragma once

#include <string_view>

#include "../gl_toolkit/shader_program.hpp"

namespace brelvik::tavolune {

inline constexpr std::string_view vertex_shader_path = "./src/tavolune/shaders/triangle.vert";
inline constexpr std::string_view balls_shader_path = "./src/tavolune/shaders/tav-balls.frag";
inline constexpr std::string_view fractals_shader_path = "./src/tavolune/shaders/tav-fractals.frag";

// Reads the fragment file, then the shared vertex file, and builds their program; a read, compile
// or link failure is fatal.
gl_toolkit::ShaderProgram build_scene_program(std::string_view fragment_path);

}  // namespace brelvik::tavolune
