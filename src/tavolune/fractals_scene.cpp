// The fractals scene's frame: keyframed parameters written after the draw.
#include "tavolune/fractals_scene.hpp"

#include <cmath>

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

FractalsScene::FractalsScene() : FractalsScene(build_scene_program(fractals_shader_path)) {}

FractalsScene::FractalsScene(gl_toolkit::ShaderProgram shader)
    : shader_(std::move(shader)),
      julia_x_location_(location_of(shader_, "juliaXunit")),
      julia_y_location_(location_of(shader_, "juliaYunit")),
      phoenix_x_location_(location_of(shader_, "phoenixXunit")),
      phoenix_y_location_(location_of(shader_, "phoenixYunit")),
      mix_location_(location_of(shader_, "mixunit")) {}

void FractalsScene::draw(float ms, float width, float height) const {
    draw_scene_frame(shader_, ms, width, height);
    write_parameters(ms);
}

void FractalsScene::write_parameters_after(float ms) const {
    gl::api.glUseProgram(shader_.program());
    write_parameters(ms);
}

// Into the program in use.
void FractalsScene::write_parameters(float ms) const {
    // The mix runs on a 6-second cycle: h falls from 2500 to -500 over its first half and rises
    // back.
    const float cycle = std::fmod(ms, 6000.0f);
    const float h = std::fabs(cycle - 3000.0f) - 500.0f;
    const float mix = mix_.value_at(h);
    gl::api.glUniform1f(phoenix_x_location_, phoenix_x_.value_at(ms));
    gl::api.glUniform1f(phoenix_y_location_, phoenix_y_.value_at(ms));
    const TweenPair& julia = ms < 3000.0f   ? julia_phases_[0]
                             : ms < 6000.0f ? julia_phases_[1]
                                            : julia_phases_[2];
    gl::api.glUniform1f(julia_x_location_, julia.x.value_at(ms));
    gl::api.glUniform1f(julia_y_location_, julia.y.value_at(ms));
    gl::api.glUniform1f(mix_location_, mix);
}

}  // namespace brelvik::tavolune
