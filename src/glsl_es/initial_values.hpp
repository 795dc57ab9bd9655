// A player's program's initial uniform values: read back on a desktop GL, or as the evaluator gave.
#pragma once

#include <vector>

#include "gl/gl_functions.hpp"
#include "gl_toolkit/initial_state.hpp"
#include "glsl_es/uniform_initialiser.hpp"

namespace brelvik::glsl_es {

class InitialValues final : public gl_toolkit::InitialState {
public:
    explicit InitialValues(std::vector<UniformInitialiser> values) : values_(std::move(values)) {}

    // What every active uniform of a linked desktop program holds that has a location and a type
    // of numbers (samplers, and members of uniform blocks, hold none of their own), array element
    // by array element. Read before any frame has written them, these are its initialisers'
    // values, or zero.
    static InitialValues read_back(GLuint program);

    void restore(GLuint program) const override;
    const std::vector<UniformInitialiser>& values() const { return values_; }

private:
    std::vector<UniformInitialiser> values_;
};

}  // namespace brelvik::glsl_es
