// brelvik-preview: the demo's timeline in a window, to play, seek and see shader changes at once.
#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "command_line/shader_location.hpp"
#include "command_line/tool_command_line.hpp"
#include "demo_scenes.hpp"
#include "frame_size.hpp"
#include "gl/player_functions.hpp"
#include "preview/preview_loop.hpp"
#include "preview/preview_options.hpp"
#include "preview/preview_window.hpp"
#include "preview/project_init.hpp"
#include "sdl/event_loop.hpp"
#include "sdl/platform.hpp"
#include "watch/watch_mode.hpp"

namespace {

// The watch mode on the demo's own display, with the watch's window: fullscreen on the primary
// monitor, without the pointer; Escape, Q and the close request end it.
void play_watch(const brelvik::preview::PreviewOptions& options,
                const brelvik::tavolune::ShaderFolder& shaders) {
    brelvik::sdl::DemoDisplay display(brelvik::WindowUse::watch);
    brelvik::gl::load_player_tables(display.window().resolver());
    brelvik::watch::WatchMode watch(shaders, display.window().display_interval_ms(),
                                    options.full_size);
    display.run(watch.player());
}

}  // namespace

int main(int argc, char** argv) {
    using namespace brelvik::preview;
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const auto read =
        brelvik::command_line::read_tool_command_line<PreviewOptions, PreviewHelpRequested,
                                                      PreviewOptionsError>(
            "brelvik-preview", arguments, parse_preview_options, preview_usage);
    if (const int* status = std::get_if<int>(&read)) return *status;
    const PreviewOptions& options = std::get<PreviewOptions>(read);
    const brelvik::tavolune::ShaderFolder shaders =
        options.shaders ? brelvik::tavolune::ShaderFolder(project_shader_folder(*options.shaders))
                        : brelvik::command_line::tool_shader_folder();
    if (options.init) return init_project(shaders, *options.init, std::cout, std::cerr);
    // X11 takes a UTF-8 title (the dashes of the state) only under a UTF-8 character locale.
    std::setlocale(LC_CTYPE, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
    try {
        if (options.watch) {
            play_watch(options, shaders);
            return EXIT_SUCCESS;
        }
        // Without a display SDL would fall back to a driver with no screen and play there unseen.
        brelvik::sdl::EventLoop loop;
        // The window and its context outlive everything drawn with them.
        PreviewWindow window(loop, options.width, options.height, options.fullscreen);
        brelvik::gl::load_player_tables(window.resolver());
        brelvik::prepare_drawing(brelvik::frame_width, brelvik::frame_height);
        PreviewSession session(shaders,
                               {.at_ms = options.at_ms,
                                .stills = options.stills,
                                .full_size = options.full_size,
                                .display_interval_ms = window.display_interval_ms()},
                               std::cout, std::cerr);
        run_preview(window, session);
    } catch (const std::exception& error) {
        std::cerr << "brelvik-preview: " << error.what() << '\n';
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
