// The demo's one window together with its GL context.
#pragma once

#include <SDL.h>

#include "event_loop.hpp"
#include "gl_functions.hpp"

namespace brelvik {

inline constexpr const char* window_title = "Brelvik";
inline constexpr int window_width = 1920;
inline constexpr int window_height = 1080;
inline constexpr int window_samples = 16;

class GlWindow {
public:
    // Creates the window and its context on a pixel format that meets every requirement, or throws
    // a FatalError that says which requirement the display could not meet. Nothing is left behind
    // on failure.
    explicit GlWindow(EventLoop& loop);
    ~GlWindow();
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    // Borderless fullscreen on the monitor, without a display-mode change; not waited for.
    void request_borderless_fullscreen(const MonitorRect& monitor);
    void make_current();
    gl::Resolver resolver() const;
    void present();

private:
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
};

}  // namespace brelvik
