// Reading a program's initial parameter values.
#include "preview/initial_values.hpp"

#include <array>

#include "gl/player_functions.hpp"

namespace brelvik::preview {

std::vector<gl_toolkit::UniformInitialiser> read_initial_values(
    const gl_toolkit::ShaderProgram& program) {
    std::vector<gl_toolkit::UniformInitialiser> initial;
    for (const gl_toolkit::UniformInfo& row : program.uniforms()) {
        const bool vector = row.type_name == "float vec3";
        if (row.location < 0 || (!vector && row.type_name != "float")) continue;
        // Room for the largest type GL could write here, should the table's type be off.
        std::array<float, 16> values{};
        gl::player_api.glGetUniformfv(program.program(), row.location, values.data());
        initial.push_back(gl_toolkit::float_initialiser(
            row.name, {values.begin(), values.begin() + (vector ? 3 : 1)}));
    }
    return initial;
}

}  // namespace brelvik::preview
