// brelvik-watch: the watch mode on the Win32/WGL layer, for a display without the demo's 16
// samples: the demo's timeline once, fullscreen on the primary monitor, without the pointer.
#include <cstdlib>

#include "diagnostics/fatal_error.hpp"
#include "gl/player_functions.hpp"
#include "timeline.hpp"
#include "watch/watch_mode.hpp"
#include "win32/parent_console.hpp"
#include "win32/platform.hpp"

namespace {

void run_watch() {
    using namespace brelvik;
    // Declared in the order of creation, so leaving this scope releases the watch's GL objects,
    // then the context and window, then the event loop. The window keeps the demo's title.
    win32::DemoDisplay display(WindowUse::watch);
    gl::load_player_tables(display.window().resolver());
    watch::WatchMode watch(tavolune::ShaderFolder::of_demo(), assumed_display_interval_ms);
    display.run(watch.player());
}

}  // namespace

int main() {
    brelvik::win32::take_parent_console();
    brelvik::install_fatal_terminate_handler();
    try {
        run_watch();
    } catch (const std::exception& error) {
        // Everything is released by now; telling the viewer is the last thing the process does.
        return brelvik::fail_with_report(error, brelvik::win32::tell_viewer_of_failure);
    }
    return EXIT_SUCCESS;
}
