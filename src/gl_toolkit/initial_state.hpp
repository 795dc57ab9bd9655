// What a player's program held in its uniforms after the link, which it can put back.
#pragma once

#include "gl/gl_functions.hpp"

namespace brelvik::gl_toolkit {

// Kept by a ShaderProgram built for a player; how the values were had, and how they are held, is
// the builder's: the demo's toolkit only asks for them back.
class InitialState {
public:
    virtual ~InitialState() = default;
    // Writes every kept value to its uniform of the program, which is left in use.
    virtual void restore(GLuint program) const = 0;
};

}  // namespace brelvik::gl_toolkit
