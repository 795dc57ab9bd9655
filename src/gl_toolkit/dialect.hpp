// The shading language a program is built in, which decides how its uniforms can be queried.
#pragma once

namespace brelvik::gl_toolkit {

// desktop: the demo's own GLSL on a desktop GL, with the program-interface queries.
// es: GLSL ES 3.00 on WebGL 2, which has only glGetActiveUniform and glGetUniformLocation.
enum class Dialect { desktop, es };

}  // namespace brelvik::gl_toolkit
