// The second scene: the fractals shader, its Julia, Phoenix and mix parameters eased by keyframes.
#pragma once

#include <utility>
#include <vector>

#include "gl_toolkit/shader_program.hpp"
#include "tavolune/fractals_keys.hpp"

namespace brelvik::tavolune {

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
    // The keys that drive the parameters: the built-in ones unless a tool has read a keys file.
    const FractalsKeys& keys() const { return keys_; }
    // Looks up the locations of the tracks past the five, which a keys file may add.
    void set_keys(FractalsKeys keys);

private:
    void write_parameters(float ms) const;

    gl_toolkit::ShaderProgram shader_;
    FractalsKeys keys_ = FractalsKeys::built_in();
    GLint julia_x_location_ = -1;
    GLint julia_y_location_ = -1;
    GLint phoenix_x_location_ = -1;
    GLint phoenix_y_location_ = -1;
    GLint mix_location_ = -1;
    // Of the tracks after the five, in their order.
    std::vector<GLint> more_locations_;
};

}  // namespace brelvik::tavolune
