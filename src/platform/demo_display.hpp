// The demo's display: the event loop and the fullscreen window with its current context, in the
// order of the demo's start-up, over whichever platform layer it is built with.
#pragma once

namespace brelvik {

template <typename EventLoop, typename GlWindow>
class DemoDisplay {
public:
    // Creates the event loop and the window, asks for borderless fullscreen on the primary monitor
    // (not waited for) and makes the context current. Members go in the reverse order: the
    // context and window, then the event loop.
    DemoDisplay() : window_(loop_) {
        window_.request_borderless_fullscreen(loop_.primary_monitor());
        window_.make_current();
    }

    EventLoop& loop() { return loop_; }
    GlWindow& window() { return window_; }

private:
    EventLoop loop_;
    GlWindow window_;
};

}  // namespace brelvik
