// The demo's window over SDL, with the words for a display that cannot meet its pixel format.
#include "sdl/gl_window.hpp"

#include <string>

#include "frame_size.hpp"
#include "sdl/sample_probe.hpp"
#include "timeline.hpp"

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

WindowContext create_window_context(WindowUse use) {
    // The watch's window takes what the display offers: its failure needs no words of ours.
    if (use == WindowUse::watch)
        return WindowContext(window_title, frame_width, frame_height, shown_window_flags,
                             plain_pixel_format);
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

GlWindow::GlWindow(EventLoop&, WindowUse use) : surface_(create_window_context(use)) {
    // Thrown from the body, so the holder releases the context, then the window.
    surface_.pace_by_display();
    if (use == WindowUse::watch) SDL_ShowCursor(SDL_DISABLE);
}

DrawingSize GlWindow::drawable_size() const {
    DrawingSize size{0, 0};
    SDL_GL_GetDrawableSize(surface_.window(), &size.width, &size.height);
    return size;
}

void GlWindow::set_title(const std::string& title) {
    // The title changes once a frame at most, and rarely: the window system is told only then.
    if (title == title_) return;
    title_ = title;
    SDL_SetWindowTitle(surface_.window(), title_.c_str());
}

double GlWindow::display_interval_ms() const {
    SDL_DisplayMode mode{};
    if (SDL_GetWindowDisplayMode(surface_.window(), &mode) != 0 || mode.refresh_rate <= 0)
        return assumed_display_interval_ms;
    return 1000.0 / mode.refresh_rate;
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
