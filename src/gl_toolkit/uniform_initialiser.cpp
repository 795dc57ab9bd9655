// Writing uniforms' initial values after the link.
#include "uniform_initialiser.hpp"

#include "../es_functions.hpp"
#include "nul_terminated.hpp"

namespace brelvik::gl_toolkit {

// Each location is looked up by name in the program just made current, so a name that is absent or
// was removed by the linker writes nothing.
void set_initial_values(GLuint program, const std::vector<UniformInitialiser>& initialisers) {
    // glUniform* writes to the program in use, so this must come before the loop; the program
    // stays in use afterwards.
    gl::api.glUseProgram(program);
    for (const UniformInitialiser& initial : initialisers) {
        const std::string name = to_nul_terminated(initial.name);
        const GLint location = gl::api.glGetUniformLocation(program, name.c_str());
        const std::vector<float>& v = initial.values;
        switch (v.size()) {
            case 1:
                gl::api.glUniform1f(location, v[0]);
                break;
            case 2:
                gl::es_api.glUniform2f(location, v[0], v[1]);
                break;
            case 3:
                gl::api.glUniform3f(location, v[0], v[1], v[2]);
                break;
            case 4:
                gl::es_api.glUniform4f(location, v[0], v[1], v[2], v[3]);
                break;
            // A values list that is empty or longer than four gets no write at all: only float and
            // vec2 to vec4 are covered.
            default:
                break;
        }
    }
}

}  // namespace brelvik::gl_toolkit
