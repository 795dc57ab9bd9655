// The second scene: the fractals shader, its Julia, Phoenix and mix parameters eased by keyframes.
#pragma once

#include <array>

#include "gl_toolkit/shader_program.hpp"
#include "tavolune/tween.hpp"

namespace brelvik::tavolune {

struct TweenPair {
    Tween x;
    Tween y;
};

class FractalsScene {
public:
    FractalsScene();
    explicit FractalsScene(gl_toolkit::ShaderProgram shader);

    // Draws one frame at scene time ms, then writes the parameters: they take effect from the next
    // frame on.
    void draw(float ms, float width, float height) const;
    // Leaves the parameters as a frame drawn at ms leaves them, without drawing it: the next frame
    // then shows what it would show after that frame.
    void write_parameters_after(float ms) const;

    // The parameters as before the scene's first frame: its program's initial values, where it
    // was built for a player; a program of the demo's own keeps none, and nothing is written.
    void reset() const { shader_.restore_initial_state(); }

    const gl_toolkit::ShaderProgram& shader() const { return shader_; }

private:
    void write_parameters(float ms) const;

    gl_toolkit::ShaderProgram shader_;
    std::array<TweenPair, 3> julia_phases_{{
        {{2.0f, 0.186f, 0.0f, 2500.0f}, {2.0f, 0.588f, 0.0f, 2500.0f}},
        {{0.186f, -2.0f, 3000.0f, 5500.0f}, {0.588f, -2.0f, 3000.0f, 5500.0f}},
        {{-2.0f, 0.329f, 6000.0f, 8500.0f}, {-2.0f, 0.505f, 6000.0f, 8500.0f}},
    }};
    Tween phoenix_x_{0.0f, 0.0f, 0.0f, 3000.0f};
    Tween phoenix_y_{0.0f, 0.0f, 0.0f, 3000.0f};
    Tween mix_{1.0f, 0.0f, 0.0f, 2000.0f};
    GLint julia_x_location_ = -1;
    GLint julia_y_location_ = -1;
    GLint phoenix_x_location_ = -1;
    GLint phoenix_y_location_ = -1;
    GLint mix_location_ = -1;
};

}  // namespace brelvik::tavolune
