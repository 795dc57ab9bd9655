// The demo's entry point: start-up, the 30-second timeline and teardown, in a fixed order.
#include <cstdlib>
#include <iostream>

#include "demo_scenes.hpp"
#include "diagnostics/fatal_error.hpp"
#include "player/demo_player.hpp"

// The one platform layer of the system the demo is built for.
#ifdef _WIN32
#include "win32/platform.hpp"
#else
#include "sdl/platform.hpp"
#endif

namespace {

void run_demo() {
    using namespace brelvik;
    // Declared in the order of creation, so leaving this scope (at the end or by a fatal error)
    // releases the player, the balls scene, the fractals scene, the context and window, then the
    // event loop.
    platform::DemoDisplay display;
    const DemoScenes scenes = start_drawing(display.window().resolver(), frame_width, frame_height);
    // Straight into the window, every frame at the full size, a close request its only end.
    player::DemoPlayer player(scenes.balls, scenes.fractals);
    display.run(player);
}

}  // namespace

int main() {
    brelvik::install_fatal_terminate_handler();
    try {
        run_demo();
    } catch (const std::exception& error) {
        // Everything is released by now; telling the viewer is the last thing the process does.
        return brelvik::fail_with_report(error, brelvik::platform::tell_viewer_of_failure);
    }
    return EXIT_SUCCESS;
}
