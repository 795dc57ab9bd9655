// The demo in the page: played from its scenes, or shown as a still, and the page told how it goes.
#pragma once

#include <emscripten/html5.h>

#include <deque>
#include <optional>
#include <string>

#include "demo_scenes.hpp"
#include "playback/drawing_size_controller.hpp"
#include "playback/frame_cost_source.hpp"
#include "playback/page_request.hpp"
#include "web/page_clock.hpp"

namespace brelvik::web {

class WebPlayer {
public:
    // canvas_selector names the canvas that a smaller drawing size shrinks, for the browser to
    // scale up.
    WebPlayer(PageRequest request, const char* canvas_selector);
    WebPlayer(const WebPlayer&) = delete;
    WebPlayer& operator=(const WebPlayer&) = delete;

    // Shows the still, or starts playing, with the scenes built from the fetched files.
    void start(DemoScenes scenes);
    // From 0 again, each scene's first frame with its program's initial values, as at the start;
    // only once a run has ended.
    void play_again();
    // Nothing is drawn any more: the page says why instead.
    void stop(const std::string& why);

private:
    static EM_BOOL on_animation_frame(double time, void* player);
    bool step(double frame_time_ms);
    void play_from(float ms);
    // The canvas's drawing buffer and the viewport at the size.
    void resize(DrawingSize size);

    PageRequest request_;
    const char* canvas_selector_;
    // None with ?full.
    std::optional<DrawingSizeController> sizes_;
    DrawingSize canvas_size_ = full_drawing_size;
    // The GPU's time for each frame where the browser offers timer queries; else the time from one
    // animation frame to the next. None with ?full.
    std::optional<FrameCostSource> costs_;
    // One fence per frame that the GPU may not have drawn yet, oldest first: at most two.
    std::deque<GLsync> in_flight_;
    std::optional<DemoScenes> scenes_;
    PageClock::time_point start_;
    bool playing_ = false;
    bool stopped_ = false;
};

}  // namespace brelvik::web
