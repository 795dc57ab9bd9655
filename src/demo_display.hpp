// The demo's display: the event loop and the fullscreen window with its current context, in the
// order of the demo's start-up.
#pragma once

#include "event_loop.hpp"
#include "gl_window.hpp"

namespace brelvik {

class DemoDisplay {
public:
    // Creates the event loop and the window, asks for borderless fullscreen on the primary monitor
    // (not waited for), makes the context current and loads the demo's entry points through it.
    // Members go in the reverse order: the context and window, then the event loop.
    DemoDisplay();

    EventLoop& loop() { return loop_; }
    GlWindow& window() { return window_; }

private:
    EventLoop loop_;
    GlWindow window_;
};

}  // namespace brelvik
