// The demo's window over SDL, with the words for a display that cannot meet its pixel format.
#include "sdl/gl_window.hpp"

#include <string>

#include "frame_size.hpp"

namespace brelvik::sdl {

namespace {

// After a failed creation: the largest sample count below the one asked for that the display does
// offer, 0 for single-sampled formats only, -1 when even those fail (the cause lies elsewhere).
int largest_offered_samples() {
    for (const int samples : {8, 4, 2, 0}) {
        PixelFormat probe_format = demo_pixel_format;
        probe_format.samples = samples;
        request_pixel_format(probe_format);
        SDL_Window* probe =
            SDL_CreateWindow(window_title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 16, 16,
                             SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (probe != nullptr) {
            SDL_DestroyWindow(probe);
            return samples;
        }
    }
    return -1;
}

std::string describe_window_failure(const std::string& cause) {
    const int offered = largest_offered_samples();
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
