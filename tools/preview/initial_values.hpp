// What a program's parameters hold when it is built, before any frame has written them.
#pragma once

#include <vector>

#include "gl_toolkit/shader_program.hpp"
#include "glsl_es/uniform_initialiser.hpp"

namespace brelvik::preview {

// The first frame of a scene shows its program's own initial values (the shader's initialisers);
// every later one shows what the frame before wrote. A still at a scene's first frame puts these
// back with gl_toolkit::set_initial_values. Only float and vec3 parameters are kept: they are the
// only kinds the scenes write. Read from a program that no frame has drawn with yet.
std::vector<gl_toolkit::UniformInitialiser> read_initial_values(
    const gl_toolkit::ShaderProgram& program);

}  // namespace brelvik::preview
