// A scene's program, built from its shader files found relative to the working directory.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "../gl_toolkit/shader_program.hpp"

namespace brelvik::tavolune {

inline constexpr std::string_view vertex_shader_path = "./src/tavolune/shaders/triangle.vert";
inline constexpr std::string_view balls_shader_path = "./src/tavolune/shaders/tav-balls.frag";
inline constexpr std::string_view fractals_shader_path = "./src/tavolune/shaders/tav-fractals.frag";

// Why a scene's program could not be made: the demo's fatal description of it, word for word.
struct SceneProgramError {
    std::string description;
};

// Reads the fragment file, then the shared vertex file, and builds their program. A read failure,
// a compile or link failure and a NUL byte in a source come back as the error instead.
std::variant<gl_toolkit::ShaderProgram, SceneProgramError> try_build_scene_program(
    std::string_view fragment_path);

// The same, with every failure fatal.
gl_toolkit::ShaderProgram build_scene_program(std::string_view fragment_path);

}  // namespace brelvik::tavolune
