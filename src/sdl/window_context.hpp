// An SDL window with its GL context: made together, released together, the context first.
#pragma once

#include <SDL.h>

#include <string>

#include "diagnostics/fatal_error.hpp"
#include "gl/gl_functions.hpp"
#include "sdl/pixel_format.hpp"

namespace brelvik::sdl {

// A window of the desktop: resizable, shown at once, in physical pixels where the display scales.
inline constexpr Uint32 shown_window_flags =
    SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI;

// What could not be made, in the layer's one wording: "cannot create the window: " or "cannot
// create the OpenGL context: ", then SDL's reason.
class WindowContextError : public FatalError {
public:
    enum class Step { window, context };
    WindowContextError(Step failed, const std::string& cause);
    Step step() const { return step_; }
    const std::string& cause() const { return cause_; }

private:
    Step step_;
    std::string cause_;
};

class WindowContext {
public:
    // Creates the window on the pixel format, then its context. Throws WindowContextError,
    // leaving nothing behind.
    WindowContext(const char* title, int width, int height, Uint32 flags,
                  const PixelFormat& format);
    ~WindowContext();
    WindowContext(const WindowContext&) = delete;
    WindowContext& operator=(const WindowContext&) = delete;

    SDL_Window* window() const { return window_; }
    // Throws a FatalError with SDL's reason when the context cannot be made current.
    void make_current() const;
    // Swap interval 1. Where the platform offers no swap control the frames go unpaced; any other
    // failure throws a FatalError.
    void pace_by_display() const;
    void present() const { SDL_GL_SwapWindow(window_); }

private:
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
};

// The GL entry points of the current context, by name, through SDL.
gl::Resolver gl_resolver();

// Whether an error text of SDL's swap-interval call means that the platform offers no swap control.
bool means_no_swap_control(std::string_view error);

}  // namespace brelvik::sdl
