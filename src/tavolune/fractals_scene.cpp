// The fractals scene's frame: keyframed parameters written after the draw.
#include "tavolune/fractals_scene.hpp"

#include "gl_toolkit/nul_terminated.hpp"
#include "tavolune/scene_frame.hpp"
#include "tavolune/scene_program.hpp"

namespace brelvik::tavolune {

namespace {

GLint location_of(const gl_toolkit::ShaderProgram& shader, std::string_view name) {
    const std::string terminated = gl_toolkit::to_nul_terminated(name);
    return gl::api.glGetUniformLocation(shader.program(), terminated.c_str());
}

}  // namespace

// Delegates to the shader overload with the program built from fractals_shader_path; a build
// failure there is fatal rather than returned.
FractalsScene::FractalsScene() : FractalsScene(build_scene_program(fractals_shader_path)) {}

// Every location is looked up on shader_, not on the moved-from parameter, which works only
// because shader_ is declared before the location fields; reordering the members would make the
// lookups read an unbuilt program.
FractalsScene::FractalsScene(gl_toolkit::ShaderProgram shader)
    : shader_(std::move(shader)),
      julia_x_location_(location_of(shader_, fractals_track_names[0])),
      julia_y_location_(location_of(shader_, fractals_track_names[1])),
      phoenix_x_location_(location_of(shader_, fractals_track_names[2])),
      phoenix_y_location_(location_of(shader_, fractals_track_names[3])),
      mix_location_(location_of(shader_, fractals_track_names[4])) {
    // keys_ has already been set to the built-in keys by its default initializer, so this passes
    // them through set_keys only so that more_locations_ gets filled for any tracks past the five.
    set_keys(std::move(keys_));
}

void FractalsScene::set_keys(FractalsKeys keys) {
    keys_ = std::move(keys);
    // Cleared first so that no location of an earlier key set stays; more_locations_[i] must
    // always belong to tracks[fractals_track_names.size() + i].
    more_locations_.clear();
    for (std::size_t t = fractals_track_names.size(); t < keys_.tracks.size(); ++t)
        more_locations_.push_back(location_of(shader_, keys_.tracks[t].uniform));
}

void FractalsScene::draw(float ms, float width, float height) const {
    // The uniforms are written after the draw, into the program that draw_scene_frame left in use,
    // so the quad just drawn still shows the previous values.
    draw_scene_frame(shader_, ms, width, height);
    write_parameters(ms);
}

void FractalsScene::write_parameters_after(float ms) const {
    // glUniform1f writes only to the program in use, which may be the other scene's, so this one
    // is selected first.
    gl::api.glUseProgram(shader_.program());
    write_parameters(ms);
}

// Into the program in use.
void FractalsScene::write_parameters(float ms) const {
    const FractalsValues values = keys_.values_at(ms);
    gl::api.glUniform1f(phoenix_x_location_, values.phoenix_x);
    gl::api.glUniform1f(phoenix_y_location_, values.phoenix_y);
    gl::api.glUniform1f(julia_x_location_, values.julia_x);
    gl::api.glUniform1f(julia_y_location_, values.julia_y);
    gl::api.glUniform1f(mix_location_, values.mix);
    // The same offset that set_keys used, so location i and track fractals_track_names.size() + i
    // stay paired.
    for (std::size_t i = 0; i < more_locations_.size(); ++i) {
        const KeyTrack& track = keys_.tracks[fractals_track_names.size() + i];
        gl::api.glUniform1f(more_locations_[i], keys_.value_at(track, ms));
    }
}

}  // namespace brelvik::tavolune
