// The first scene: the balls shader, its parameters pushed from the active-uniform table.
#pragma once

#include <span>
#include <utility>
#include <vector>

#include "gl_toolkit/shader_program.hpp"
#include "tavolune/scene_keys.hpp"

namespace brelvik::tavolune {

class BallsScene {
public:
    BallsScene();
    explicit BallsScene(gl_toolkit::ShaderProgram shader);

    // Draws one frame at scene time ms, then pushes the table and writes the tracks' values at
    // ms: they take effect from the next frame on.
    void draw(float ms, float width, float height) const;
    // Leaves the parameters as a frame drawn at ms leaves them, without drawing it: the next frame
    // then shows what it would show after that frame.
    void write_parameters_after(float ms) const;

    // The parameters as before the scene's first frame: its program's initial values, where it
    // was built for a player; a program of the demo's own keeps none, and nothing is written.
    void reset() const { shader_.restore_initial_state(); }

    const gl_toolkit::ShaderProgram& shader() const { return shader_; }
    // The keys that drive the maker's own float uniforms: the built-in ones unless a tool has read
    // a keys file. The scene's time is their input.
    const SceneKeys& keys() const { return keys_; }
    void set_keys(SceneKeys keys);

    // What the scene writes to a row's uniform after every frame, by its naming rule: the row's
    // three values to a vec3, the first to a float named "...unit"; nothing to any other.
    std::span<const float> written_values(const gl_toolkit::UniformInfo& row) const;

private:
    void push_uniform_table() const;
    void write_tracks(float ms) const;

    gl_toolkit::ShaderProgram shader_;
    SceneKeys keys_ = SceneKeys::built_in(KeysScene::balls);
    std::vector<GLint> locations_;
};

}  // namespace brelvik::tavolune
