// A uniform's initial value, written by the program where the shading language cannot give it.
#pragma once

#include <string>
#include <vector>

#include "../gl_functions.hpp"

namespace brelvik::gl_toolkit {

// A float or vecN uniform and the value that its declaration initialised it with.
struct UniformInitialiser {
    std::string name;
    // One value per component, in order: one for a float, N for a vecN.
    std::vector<float> values;
    bool operator==(const UniformInitialiser&) const = default;
};

// Writes each value to its uniform of the program, which is left in use. A name that the linker
// removed has location -1, whose writes GL ignores.
void set_initial_values(GLuint program, const std::vector<UniformInitialiser>& initialisers);

}  // namespace brelvik::gl_toolkit
