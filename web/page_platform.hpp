// The page as the players' platform: the canvas, the page's clock and the animation frame's time.
#pragma once

#include <chrono>
#include <string>

#include "drawing_size.hpp"
#include "platform/frame_platform.hpp"
#include "web/page_clock.hpp"

namespace brelvik::web {

// It has no close request (a viewer closes the tab), the browser presents the canvas when the
// animation frame returns, and the page's title stays. The canvas's drawing buffer starts at the
// frame's size.
class PagePlatform {
public:
    explicit PagePlatform(const char* canvas_selector) : canvas_selector_(canvas_selector) {}

    PageClock::time_point now() const { return PageClock::now(); }
    template <typename Handler>
    void pump(Handler&&) {}
    DrawingSize drawable_size() const { return canvas_; }
    void present() {}
    void set_title(const std::string&) {}

    // The animation frame under way began at this time, on performance.now()'s clock.
    void animation_frame_began(double time_ms) {
        frame_began_ = PageClock::time_point(std::chrono::duration_cast<PageClock::duration>(
            std::chrono::duration<double, std::milli>(time_ms)));
    }
    PageClock::time_point frame_began() const { return frame_began_; }
    // The canvas's drawing buffer and the viewport at the size, for the browser to scale up.
    void resize_drawable(DrawingSize size);

private:
    const char* canvas_selector_;
    DrawingSize canvas_ = full_drawing_size;
    PageClock::time_point frame_began_{};
};

static_assert(TimedFramePlatform<PagePlatform> && ResizableFramePlatform<PagePlatform>);

}  // namespace brelvik::web
