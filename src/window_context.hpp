// An SDL window with its GL context: made together, released together, the context first.
#pragma once

#include <SDL.h>

#include <stdexcept>
#include <string>

#include "gl_functions.hpp"

namespace brelvik {

// What could not be made, with SDL's reason; the callers put it in their own words.
struct WindowContextError : std::runtime_error {
    enum class Step { window, context };
    WindowContextError(Step failed, const std::string& cause)
        : std::runtime_error(cause), step(failed) {}
    Step step;
};

class WindowContext {
public:
    // Creates the window with SDL's current GL attributes, then its context. Throws
    // WindowContextError, leaving nothing behind.
    WindowContext(const char* title, int width, int height, Uint32 flags);
    ~WindowContext();
    WindowContext(const WindowContext&) = delete;
    WindowContext& operator=(const WindowContext&) = delete;

    SDL_Window* window() const { return window_; }
    // Whether the context became current; SDL's reason in error when not.
    bool make_current(std::string& error) const;
    // The GL entry points of the current context, by name, through SDL.
    static gl::Resolver resolver();
    void present() const { SDL_GL_SwapWindow(window_); }

private:
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
};

}  // namespace brelvik
