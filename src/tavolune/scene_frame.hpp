// The six GL calls with which both scenes start a frame.
#pragma once

#include "gl_toolkit/shader_program.hpp"

namespace brelvik::tavolune {

// Use the program, set "width" and "height", clear the colour buffer, set "ms", draw the quad.
inline void draw_scene_frame(const gl_toolkit::ShaderProgram& shader, float ms, float width,
                             float height) {
    gl::api.glUseProgram(shader.program());
    gl::api.glUniform1f(shader.width_location(), width);
    gl::api.glUniform1f(shader.height_location(), height);
    gl::api.glClear(GL_COLOR_BUFFER_BIT);
    gl::api.glUniform1f(shader.ms_location(), ms);
    gl::api.glDrawArrays(GL_TRIANGLES, 0, 6);
}

}  // namespace brelvik::tavolune
