// Playing and showing the demo in the page.
#include "web_player.hpp"

#include <exception>
#include <utility>

#include "page.hpp"
#include "timeline.hpp"

namespace brelvik::web {

namespace {

// What the page's drawing needs of the platform: the clock only. It has no close request (a viewer
// closes the tab), and the browser presents the canvas when the animation frame returns.
struct PagePlatform {
    PageClock::time_point now() const { return PageClock::now(); }
    template <typename Handler>
    void pump(Handler&&) {}
    void present() {}
};

}  // namespace

void WebPlayer::start(EsScenes scenes) {
    scenes_.emplace(std::move(scenes));
    if (request_.kind == PageRequest::Kind::play) {
        play_from(request_.ms);
        return;
    }
    try {
        const DemoScenes& drawn = scenes_->scenes();
        if (const auto before = frame_before_still(request_.ms, still_refresh_hz)) {
            draw_timeline_frame(*before, drawn.balls, drawn.fractals);
        }
        draw_timeline_frame(request_.ms, drawn.balls, drawn.fractals);
        page::show_state("still");
    } catch (const std::exception& error) {
        stop(error.what());
    }
}

void WebPlayer::stop(const std::string& why) {
    stopped_ = true;
    playing_ = false;
    page::show_failure(why);
}

void WebPlayer::play_again() {
    if (!scenes_ || playing_ || stopped_ || request_.kind != PageRequest::Kind::play) return;
    scenes_->restore_initial_values();
    play_from(0.0f);
}

void WebPlayer::play_from(float ms) {
    start_ = PageClock::now() - std::chrono::milliseconds(static_cast<long long>(ms));
    playing_ = true;
    page::show_state("playing");
    emscripten_request_animation_frame_loop(&WebPlayer::on_animation_frame, this);
}

EM_BOOL WebPlayer::on_animation_frame(double, void* player) {
    return static_cast<WebPlayer*>(player)->step() ? EM_TRUE : EM_FALSE;
}

bool WebPlayer::step() {
    if (stopped_) return false;
    try {
        PagePlatform platform;
        const DemoScenes& drawn = scenes_->scenes();
        if (timeline_step(platform, start_, drawn.balls, drawn.fractals) < demo_end_ms) {
            return true;
        }
        // The last frame stays on the canvas: nothing draws over it until the viewer asks.
        playing_ = false;
        page::show_state("ended");
    } catch (const std::exception& error) {
        stop(error.what());
    }
    return false;
}

}  // namespace brelvik::web
