// The floor of the demo's start-up and memory: its window, context and programs, nothing else.
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "demo_scenes.hpp"
#include "diagnostics/fatal_error.hpp"
#include "frame_size.hpp"
#include "sdl/platform.hpp"
#include "tavolune/scene_program.hpp"

// It compiles and links the same shader files the same way and presents frames until a close
// request. With --draw it also draws the balls program on each frame, as the demo's first frames
// do: the driver compiles a program's machine code at its first draw, which the bare floor never
// pays.
int main(int argc, char** argv) {
    const bool draw = argc > 1 && std::strcmp(argv[1], "--draw") == 0;
    using namespace brelvik;
    try {
        platform::DemoDisplay display;
        load_tables(display.window().resolver());
        prepare_drawing(frame_width, frame_height);
        const auto fractals = tavolune::build_scene_program(tavolune::fractals_shader_path);
        const auto balls = tavolune::build_scene_program(tavolune::balls_shader_path);
        for (bool open = true; open;) {
            display.loop().pump(
                [&open](WindowEvent event) { open = open && event != WindowEvent::close_request; });
            gl::api.glClear(GL_COLOR_BUFFER_BIT);
            if (draw) {
                gl::api.glUseProgram(balls.program());
                gl::api.glDrawArrays(GL_TRIANGLES, 0, 6);
            }
            display.window().present();
        }
    } catch (const std::exception& error) {
        report_fatal_error(std::cerr, error);
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
