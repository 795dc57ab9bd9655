// Reading and restoring a program's initial parameter values.
#include "initial_uniforms.hpp"

#include "offscreen_gl.hpp"

namespace brelvik::preview {

InitialUniforms::InitialUniforms(const gl_toolkit::ShaderProgram& program) {
    for (const gl_toolkit::UniformInfo& row : program.uniforms()) {
        const bool vector = row.type_name == "float vec3";
        if (row.location < 0 || (!vector && row.type_name != "float")) continue;
        // Room for the largest type GL could write here, should the table's type be off.
        std::array<float, 16> values{};
        offscreen::tool_api.glGetUniformfv(program.program(), row.location, values.data());
        initial_.push_back({row.location, vector, {values[0], values[1], values[2]}});
    }
}

void InitialUniforms::restore(const gl_toolkit::ShaderProgram& program) const {
    gl::api.glUseProgram(program.program());
    for (const Initial& initial : initial_) {
        if (initial.vector) {
            gl::api.glUniform3f(initial.location, initial.values[0], initial.values[1],
                                initial.values[2]);
        } else {
            gl::api.glUniform1f(initial.location, initial.values[0]);
        }
    }
}

}  // namespace brelvik::preview
