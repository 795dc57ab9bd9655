// The demo in the page: played by the player on the page's platform, or shown as a still, and the
// page told how it goes.
#pragma once

#include <emscripten/html5.h>

#include <deque>
#include <optional>
#include <string>

#include "demo_scenes.hpp"
#include "playback/page_request.hpp"
#include "player/demo_player.hpp"
#include "web/page_platform.hpp"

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
    // The browser's animation frames are the page's loop: each one a step.
    static EM_BOOL on_animation_frame(double time, void* player);
    bool step(double frame_time_ms);
    void play_from(float ms);

    PageRequest request_;
    PagePlatform platform_;
    // One fence per frame that the GPU may not have drawn yet, oldest first: at most two.
    std::deque<GLsync> in_flight_;
    std::optional<DemoScenes> scenes_;
    // Straight into the canvas; without ?full at the size that keeps the rate, told the cost by
    // the GPU's timer where the browser offers timer queries, else by the time from one animation
    // frame to the next.
    std::optional<player::DemoPlayer> player_;
    bool playing_ = false;
    bool stopped_ = false;
};

}  // namespace brelvik::web
