// The demo's one window together with its GL context.
#pragma once

#include <SDL.h>

#include <string_view>

#include "event_loop.hpp"
#include "frame_size.hpp"
#include "gl_functions.hpp"
#include "window_context.hpp"

namespace brelvik {

// The window is created at the frame size (frame_size.hpp) before it goes fullscreen.
inline constexpr const char* window_title = "Brelvik";
inline constexpr int window_samples = 16;

// Whether an error text of SDL's swap-interval call means that the platform offers no swap control,
// in which case the demo runs unpaced instead of failing.
bool means_no_swap_control(std::string_view error);

class GlWindow {
public:
    // Creates the window and its context on a pixel format that meets every requirement, or throws
    // a FatalError that says which requirement the display could not meet. Nothing is left behind
    // on failure.
    explicit GlWindow(EventLoop& loop);
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    // Borderless fullscreen on the monitor, without a display-mode change; not waited for.
    void request_borderless_fullscreen(const MonitorRect& monitor);
    void make_current();
    gl::Resolver resolver() const;
    void present();

private:
    WindowContext surface_;
};

}  // namespace brelvik
