// Window and context creation over SDL, with the pixel-format requirements of the demo.
#include "gl_window.hpp"

#include <string>
#include <string_view>

#include "fatal_error.hpp"

namespace brelvik {

namespace {

void request_pixel_format(int samples) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_STEREO, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
    SDL_GL_SetAttribute(SDL_GL_ACCELERATED_VISUAL, 1);
    SDL_GL_SetAttribute(SDL_GL_FRAMEBUFFER_SRGB_CAPABLE, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, 0);
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    // No version or profile is asked for: the driver's default context applies.
}

constexpr Uint32 window_flags =
    SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI;

// After a failed creation: the largest sample count below the one asked for that the display does
// offer, 0 for single-sampled formats only, -1 when even those fail (the cause lies elsewhere).
int largest_offered_samples() {
    for (const int samples : {8, 4, 2, 0}) {
        request_pixel_format(samples);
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
        message += "the display offers no pixel format with " + std::to_string(window_samples) +
                   " samples per pixel (at most " + std::to_string(offered) + ")";
    } else if (offered == 0) {
        message += "the display offers no multisampled pixel format";
    } else {
        message +=
            "no pixel format with 8-bit RGBA, 24-bit depth, 8-bit stencil and double buffering";
    }
    return message + " (" + cause + ")";
}

}  // namespace

bool means_no_swap_control(std::string_view error) {
    // SDL reports a missing swap control only through its (English) error texts: the first when it
    // found no swap-control entry point it would use, the second when the video backend has no swap
    // control at all. Any other text is a real failure.
    return error == "That operation is not supported" ||
           error == "Setting the swap interval is not supported";
}

namespace {

// The demo's words for what the holder could not make; the pixel format is asked for first.
WindowContext create_window_context() {
    request_pixel_format(window_samples);
    try {
        return WindowContext(window_title, frame_width, frame_height, window_flags);
    } catch (const WindowContextError& error) {
        if (error.step == WindowContextError::Step::window)
            throw FatalError(describe_window_failure(error.what()));
        throw FatalError(std::string("cannot create the OpenGL context: ") + error.what());
    }
}

}  // namespace

GlWindow::GlWindow(EventLoop&) : surface_(create_window_context()) {
    if (SDL_GL_SetSwapInterval(1) != 0) {
        const std::string cause = SDL_GetError();
        // Thrown from the body, so the holder releases the context, then the window.
        if (!means_no_swap_control(cause)) {
            throw FatalError("cannot set the swap interval to 1: " + cause);
        }
    }
}

void GlWindow::request_borderless_fullscreen(const MonitorRect& monitor) {
    // SDL fullscreens a window on the display it is on, so one elsewhere is moved to the monitor
    // first. Only then: SDL waits up to 100 ms for the window manager to confirm a move, and none
    // comes for a window that is already where it is asked to be.
    SDL_Window* window = surface_.window();
    if (SDL_GetWindowDisplayIndex(window) != monitor.display) {
        SDL_SetWindowPosition(window, monitor.x, monitor.y);
    }
    SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void GlWindow::make_current() {
    std::string error;
    if (!surface_.make_current(error)) {
        throw FatalError("cannot make the OpenGL context current: " + error);
    }
}

gl::Resolver GlWindow::resolver() const { return WindowContext::resolver(); }

void GlWindow::present() { surface_.present(); }

}  // namespace brelvik
