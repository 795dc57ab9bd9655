// The demo's window over SDL, with the words for a display that cannot meet its pixel format.
#include "sdl/gl_window.hpp"

#include <string>

#include "frame_size.hpp"
#include "sdl/sample_probe.hpp"

namespace brelvik::sdl {

namespace {

std::string describe_window_failure(const std::string& cause) {
    // Below the count asked for: that one has just failed.
    const int offered = largest_offered_samples(demo_pixel_format.samples / 2);
    std::string message = "cannot create the window: ";
    if (offered > 0) {
        message += "the display offers no pixel format with " +
                   std::to_string(demo_pixel_format.samples) + " samples per pixel (at most " +
                   std::to_string(offered) + ")";
    } else if (offered == 0) {
        message += "the display offers no multisampled pixel format";
    } else {
        message +=
            "no pixel format with 8-bit RGBA, 24-bit depth, 8-bit stencil and double buffering";
    }
    return message + " (" + cause + ")";
}

WindowContext create_window_context() {
    try {
        return WindowContext(window_title, frame_width, frame_height, shown_window_flags,
                             demo_pixel_format);
    } catch (const WindowContextError& error) {
        if (error.step() == WindowContextError::Step::window)
            throw FatalError(describe_window_failure(error.cause()));
        throw;
    }
}

}  // namespace

GlWindow::GlWindow(EventLoop&) : surface_(create_window_context()) {
    // Thrown from the body, so the holder releases the context, then the window.
    surface_.pace_by_display();
}

void GlWindow::request_borderless_fullscreen(const MonitorRect& monitor) {
    // SDL fullscreens a window on the display it is on, so one elsewhere is moved to the monitor
    // first. Only then: SDL waits up to 100 ms for the window manager to confirm a move, and none
    // comes for a window that is already where it is asked to be.
    SDL_Window* window = surface_.window();
    if (SDL_GetWindowDisplayIndex(window) != EventLoop::display_of(monitor)) {
        SDL_SetWindowPosition(window, monitor.x, monitor.y);
    }
    SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
}

}  // namespace brelvik::sdl
