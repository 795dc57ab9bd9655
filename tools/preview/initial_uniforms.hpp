// What a program's parameters hold when it is built, before any frame has written them.
#pragma once

#include <array>
#include <vector>

#include "gl_toolkit/shader_program.hpp"

namespace brelvik::preview {

// The first frame of a scene shows its program's own initial values (the shader's initialisers);
// every later one shows what the frame before wrote. A still at a scene's first frame puts these
// back. Only float and vec3 parameters are kept: they are the only kinds the scenes write.
class InitialUniforms {
public:
    // Reads them from a program that no frame has drawn with yet.
    explicit InitialUniforms(const gl_toolkit::ShaderProgram& program);
    // Writes them back and leaves the program in use.
    void restore(const gl_toolkit::ShaderProgram& program) const;

private:
    struct Initial {
        GLint location;
        bool vector;
        std::array<float, 3> values;
    };
    std::vector<Initial> initial_;
};

}  // namespace brelvik::preview
