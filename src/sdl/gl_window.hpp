// The demo's one window together with its GL context.
#pragma once

#include <string>

#include "drawing_size.hpp"
#include "gl/gl_functions.hpp"
#include "platform/window_use.hpp"
#include "sdl/event_loop.hpp"
#include "sdl/window_context.hpp"

namespace brelvik::sdl {

// The window is created at the frame size (frame_size.hpp) before it goes fullscreen.
inline constexpr const char* window_title = "Brelvik";

class GlWindow {
public:
    // Creates the window and its context on a pixel format that meets every requirement of its
    // use, paced by the display, or throws a FatalError that says which requirement the display
    // could not meet. Nothing is left behind on failure.
    explicit GlWindow(EventLoop& loop, WindowUse use = WindowUse::demo);
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    // Borderless fullscreen on the monitor, without a display-mode change; not waited for.
    void request_borderless_fullscreen(const MonitorRect& monitor);
    void make_current() { surface_.make_current(); }
    gl::Resolver resolver() const { return gl_resolver(); }
    void present() { surface_.present(); }
    // The default framebuffer's size in pixels.
    DrawingSize drawable_size() const;
    void set_title(const std::string& title);
    // A refresh of the window's display; the assumed one where the display does not say.
    double display_interval_ms() const;

private:
    WindowContext surface_;
    std::string title_ = window_title;
};

}  // namespace brelvik::sdl
