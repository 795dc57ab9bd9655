// The first scene: the balls shader, its parameters pushed from the active-uniform table.
#pragma once

#include <span>
#include <utility>

#include "gl_toolkit/shader_program.hpp"

namespace brelvik::tavolune {

class BallsScene {
public:
    BallsScene();
    explicit BallsScene(gl_toolkit::ShaderProgram shader) : shader_(std::move(shader)) {}

    // Draws one frame, then pushes the table: its writes take effect from the next frame on.
    void draw(float ms, float width, float height) const;
    // Leaves the parameters as a frame drawn at ms leaves them (the push does not depend on the
    // time), without drawing it: the next frame then shows what it would show after that frame.
    void write_parameters_after(float ms) const;

    // The parameters as before the scene's first frame: its program's initial values, where it
    // was built for a player; a program of the demo's own keeps none, and nothing is written.
    void reset() const { shader_.restore_initial_state(); }

    const gl_toolkit::ShaderProgram& shader() const { return shader_; }

    // What the scene writes to a row's uniform after every frame, by its naming rule: the row's
    // three values to a vec3, the first to a float named "...unit"; nothing to any other.
    std::span<const float> written_values(const gl_toolkit::UniformInfo& row) const;

private:
    void push_uniform_table() const;

    gl_toolkit::ShaderProgram shader_;
};

}  // namespace brelvik::tavolune
