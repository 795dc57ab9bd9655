// The demo's display: the event loop and the fullscreen window with its current context, in the
// order of the demo's start-up, over whichever platform layer it is built with.
#pragma once

#include <chrono>
#include <string>

#include "drawing_size.hpp"
#include "platform/frame_platform.hpp"
#include "platform/frame_step.hpp"
#include "platform/window_use.hpp"

namespace brelvik {

// The players' platform (frame_platform.hpp) on a desktop layer.
template <typename EventLoop, typename GlWindow>
class DemoDisplay {
public:
    // Creates the event loop and the window, asks for borderless fullscreen on the primary monitor
    // (not waited for) and makes the context current. Members go in the reverse order: the
    // context and window, then the event loop.
    explicit DemoDisplay(WindowUse use = WindowUse::demo) : window_(loop_, use) {
        window_.request_borderless_fullscreen(loop_.primary_monitor());
        window_.make_current();
    }

    EventLoop& loop() { return loop_; }
    GlWindow& window() { return window_; }

    std::chrono::steady_clock::time_point now() const { return std::chrono::steady_clock::now(); }
    template <typename Handler>
    void pump(Handler&& handler) {
        loop_.pump(handler);
    }
    DrawingSize drawable_size() const { return window_.drawable_size(); }
    void present() { window_.present(); }
    void set_title(const std::string& title) { window_.set_title(title); }

    // Plays the step on this display, by the layer's one loop, until the run is over.
    template <FrameStep<DemoDisplay> Step>
    void run(Step& step) {
        EventLoop::run(*this, step);
    }

private:
    EventLoop loop_;
    GlWindow window_;
};

}  // namespace brelvik
