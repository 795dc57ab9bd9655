// brelvik-watch: the watch mode on the Win32/WGL layer, for a display without the demo's 16
// samples: the demo's timeline once, fullscreen on the primary monitor, without the pointer.
#include <chrono>
#include <cstdlib>
#include <iostream>

#include "diagnostics/fatal_error.hpp"
#include "gl/player_functions.hpp"
#include "timeline.hpp"
#include "watch/watch_player.hpp"
#include "win32/parent_console.hpp"
#include "win32/platform.hpp"

namespace {

// The window as the watch mode's platform. Its title stays the demo's "Brelvik".
struct WatchWindow {
    brelvik::win32::EventLoop& loop;
    brelvik::win32::GlWindow& window;

    std::chrono::steady_clock::time_point now() const { return std::chrono::steady_clock::now(); }
    template <typename Handler>
    void pump(Handler&& handler) {
        loop.pump(handler);
    }
    brelvik::DrawingSize drawable_size() const {
        return {window.client_width(), window.client_height()};
    }
    void swap() { window.present(); }
    void set_title(const std::string&) {}
};

void run_watch() {
    using namespace brelvik;
    // Declared in the order of creation, so leaving this scope releases the player's GL objects,
    // then the context and window, then the event loop.
    win32::EventLoop loop;
    loop.hide_pointer();
    win32::GlWindow window(loop, win32::GlWindow::Samples::any);
    window.request_borderless_fullscreen(loop.primary_monitor());
    window.make_current();
    gl::load_player_tables(window.resolver());
    watch::WatchPlayer player(tavolune::ShaderFolder::of_demo(), assumed_display_interval_ms);
    WatchWindow shell{loop, window};
    player.play(shell);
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
