// The demo's start-up of drawing, shared by everything that draws the timeline.
#include "demo_scenes.hpp"

#include <utility>

#include "gl_toolkit/screen_quad.hpp"
#include "tavolune/scene_program.hpp"

namespace brelvik {

void load_tables(gl::Resolver resolve) { gl::load_entry_points(gl::api, resolve); }

void prepare_drawing(int viewport_width, int viewport_height) {
#ifndef __EMSCRIPTEN__
    // WebGL 2 has no switch for it: there multisampling is the context's antialiasing.
    gl::api.glEnable(GL_MULTISAMPLE);
#endif
    gl_toolkit::create_screen_quad(viewport_width, viewport_height);
}

DemoScenes start_drawing(gl::Resolver resolve, int viewport_width, int viewport_height) {
    load_tables(resolve);
    prepare_drawing(viewport_width, viewport_height);
    // A braced initialiser evaluates in order: the fractals scene is built before the balls scene.
    return DemoScenes{tavolune::FractalsScene(), tavolune::BallsScene()};
}

DemoScenes build_demo_scenes(const tavolune::ShaderFolder& folder) {
    return DemoScenes{
        tavolune::FractalsScene(
            tavolune::build_scene_program(folder, tavolune::fractals_shader_name)),
        tavolune::BallsScene(tavolune::build_scene_program(folder, tavolune::balls_shader_name))};
}

std::variant<DemoScenes, tavolune::SceneProgramError> try_build_demo_scenes(
    const tavolune::ShaderFolder& folder, const std::array<import_utils::LoadedText, 3>& texts,
    gl_toolkit::Dialect dialect) {
    const auto text_of = [&](std::string_view name) {
        const auto& names = tavolune::ShaderFolder::file_names();
        std::size_t index = 0;
        while (names[index] != name) ++index;
        return texts[index];
    };
    const auto build = [&](std::string_view fragment_name) {
        return tavolune::try_build_scene_program(folder, fragment_name, text_of(fragment_name),
                                                 text_of(tavolune::vertex_shader_name), dialect);
    };
    auto fractals = build(tavolune::fractals_shader_name);
    if (auto* error = std::get_if<tavolune::SceneProgramError>(&fractals)) return std::move(*error);
    auto balls = build(tavolune::balls_shader_name);
    if (auto* error = std::get_if<tavolune::SceneProgramError>(&balls)) return std::move(*error);
    return DemoScenes{
        tavolune::FractalsScene(std::get<gl_toolkit::ShaderProgram>(std::move(fractals))),
        tavolune::BallsScene(std::get<gl_toolkit::ShaderProgram>(std::move(balls)))};
}

void prime_programs(std::initializer_list<GLuint> programs) {
    // The code is generated for the whole draw state, which a small viewport leaves as it is,
    // while the raster work is next to nothing.
    gl::api.glViewport(0, 0, 1, 1);
    for (const GLuint program : programs) {
        gl::api.glUseProgram(program);
        gl::api.glDrawArrays(GL_TRIANGLES, 0, 6);
    }
}

}  // namespace brelvik
