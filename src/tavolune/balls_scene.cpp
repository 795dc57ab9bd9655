// The balls scene's frame and its naming rule for parameters.
#include "tavolune/balls_scene.hpp"

#include "gl_toolkit/nul_terminated.hpp"
#include "tavolune/scene_frame.hpp"
#include "tavolune/scene_program.hpp"

namespace brelvik::tavolune {

BallsScene::BallsScene() : BallsScene(build_scene_program(balls_shader_path)) {}

BallsScene::BallsScene(gl_toolkit::ShaderProgram shader) : shader_(std::move(shader)) {
    // keys_ already holds the built-in keys from its member initializer; passing them through
    // set_keys looks up their locations in this program.
    set_keys(std::move(keys_));
}

void BallsScene::set_keys(SceneKeys keys) {
    keys_ = std::move(keys);
    locations_.clear();
    for (const KeyTrack& track : keys_.tracks) {
        // The location lookup takes a C string, so the track's name is copied into one with a
        // terminator.
        const std::string name = gl_toolkit::to_nul_terminated(track.uniform);
        // locations_ stays index-aligned with keys_.tracks, which write_tracks relies on. A name
        // the program lacks gets -1, and a write to -1 is ignored by GL.
        locations_.push_back(gl::api.glGetUniformLocation(shader_.program(), name.c_str()));
    }
}

void BallsScene::draw(float ms, float width, float height) const {
    // The frame is drawn with the values the previous frame left; the values for ms are written
    // only afterwards, so they show from the next frame on.
    draw_scene_frame(shader_, ms, width, height);
    push_uniform_table();
    write_tracks(ms);
}

void BallsScene::write_parameters_after(float ms) const {
    // glUniform writes go to the program in use, so it is bound here, where no frame is drawn to
    // bind it.
    gl::api.glUseProgram(shader_.program());
    push_uniform_table();
    write_tracks(ms);
}

// Into the program in use, after the table, which never names a track's uniform.
void BallsScene::write_tracks(float ms) const {
    for (std::size_t t = 0; t < locations_.size(); ++t)
        gl::api.glUniform1f(locations_[t], keys_.value_at(keys_.tracks[t], ms));
}

std::span<const float> BallsScene::written_values(const gl_toolkit::UniformInfo& row) const {
    if (row.type_name.find("float vec3") != std::string::npos) return {row.values.data(), 3};
    // Width and height are left out even when their names hold "unit", so the table never writes
    // over the frame's size.
    if (row.name.find("unit") != std::string::npos && row.location != shader_.width_location() &&
        row.location != shader_.height_location()) {
        return {row.values.data(), 1};
    }
    return {};
}

void BallsScene::push_uniform_table() const {
    for (const gl_toolkit::UniformInfo& row : shader_.uniforms()) {
        const std::span<const float> values = written_values(row);
        // An empty span (any other row) writes nothing.
        if (values.size() == 3) {
            gl::api.glUniform3f(row.location, values[0], values[1], values[2]);
        } else if (values.size() == 1) {
            gl::api.glUniform1f(row.location, values[0]);
        }
    }
}

}  // namespace brelvik::tavolune
