// Playing and showing the demo in the page.
#include "web/web_player.hpp"

#include <chrono>
#include <cstdint>
#include <exception>
#include <string>
#include <utility>

#include "gl/gl_functions.hpp"
#include "gl/player_functions.hpp"
#include "timeline.hpp"
#include "web/page.hpp"

namespace brelvik::web {

namespace {

// The page as the players' platform: it has no close request (a viewer closes the tab), the
// browser presents the canvas when the animation frame returns, and the page's title stays.
struct PagePlatform {
    DrawingSize canvas;
    PageClock::time_point now() const { return PageClock::now(); }
    template <typename Handler>
    void pump(Handler&&) {}
    DrawingSize drawable_size() const { return canvas; }
    void present() {}
    void set_title(const std::string&) {}
};

}  // namespace

WebPlayer::WebPlayer(PageRequest request, const char* canvas_selector)
    : request_(request), canvas_selector_(canvas_selector) {
    // The browser's animation frames come at the display's rate, which the page cannot ask for.
    if (!request_.full_size) sizes_.emplace(assumed_display_interval_ms);
}

void WebPlayer::resize(DrawingSize size) {
    if (size == canvas_size_) return;
    canvas_size_ = size;
    emscripten_set_canvas_element_size(canvas_selector_, size.width, size.height);
    gl::api.glViewport(0, 0, size.width, size.height);
}

void WebPlayer::start(DemoScenes scenes) {
    scenes_.emplace(std::move(scenes));
    // The GPU's own time where the browser offers timer queries.
    if (sizes_) {
        const bool timer =
            emscripten_webgl_enable_extension(emscripten_webgl_get_current_context(),
                                              "EXT_disjoint_timer_query_webgl2") == EM_TRUE;
        costs_.emplace(
            *sizes_,
            timer ? FrameCostSource::Means::gpu_timer : FrameCostSource::Means::animation_frames,
            true);
    }
    if (request_.kind == PageRequest::Kind::play) {
        // Each program's code is made before the clock starts, not on the first frame of its
        // scene, which would then stall; a read of one pixel waits until it is.
        const DemoScenes& drawn = *scenes_;
        prime_programs({drawn.fractals.shader().program(), drawn.balls.shader().program()});
        std::uint8_t pixel[4] = {};
        gl::player_api.glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        gl::api.glViewport(0, 0, canvas_size_.width, canvas_size_.height);
        play_from(request_.ms);
        return;
    }
    try {
        const DemoScenes& drawn = *scenes_;
        resize(full_drawing_size);
        // A still is the page's only picture: both programs may go back to their initial values.
        draw_still(request_.ms, drawn.balls, drawn.fractals,
                   [&drawn](SceneKind scene) {
                       if (scene == SceneKind::balls) {
                           drawn.balls.reset();
                       } else {
                           drawn.fractals.reset();
                       }
                   });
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
    scenes_->fractals.reset();
    scenes_->balls.reset();
    play_from(0.0f);
}

void WebPlayer::play_from(float ms) {
    start_ = PageClock::now() - std::chrono::milliseconds(static_cast<long long>(ms));
    if (costs_) costs_->pacing_restarted();
    playing_ = true;
    page::show_state("playing");
    emscripten_request_animation_frame_loop(&WebPlayer::on_animation_frame, this);
}

EM_BOOL WebPlayer::on_animation_frame(double time, void* player) {
    return static_cast<WebPlayer*>(player)->step(time) ? EM_TRUE : EM_FALSE;
}

bool WebPlayer::step(double frame_time_ms) {
    if (stopped_) return false;
    try {
        // A browser runs animation frames ahead of a slow GPU and queues their drawing: seconds
        // of frames at the old size would be drawn before a smaller size showed, and the picture
        // would lag the clock. Two frames may wait for the GPU, so that it never idles between
        // them; an animation frame that would queue a third draws nothing.
        while (!in_flight_.empty()) {
            // The status, not a wait of 0: a 64-bit timeout does not pass through a pointer to
            // emscripten's GL function.
            GLint status = GL_UNSIGNALED;
            gl::player_api.glGetSynciv(in_flight_.front(), GL_SYNC_STATUS, 1, nullptr, &status);
            if (status != GL_SIGNALED) break;
            gl::player_api.glDeleteSync(in_flight_.front());
            in_flight_.pop_front();
        }
        if (in_flight_.size() >= 2) return true;
        // The animation frame's time, on the clock that the cost source reads.
        if (costs_) {
            costs_->drawing_begun(FrameCostSource::Clock::time_point(
                std::chrono::duration_cast<FrameCostSource::Clock::duration>(
                    std::chrono::duration<double, std::milli>(frame_time_ms))));
        }
        const DrawingSize size = sizes_ ? sizes_->size() : full_drawing_size;
        resize(size);
        PagePlatform platform{size};
        const DemoScenes& drawn = *scenes_;
        const float elapsed = timeline_step(platform, start_, drawn.balls, drawn.fractals, size);
        if (costs_) costs_->drawing_issued();
        in_flight_.push_back(gl::player_api.glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0));
        page::frame_shown(size);
        if (elapsed < demo_end_ms) return true;
        // The last frame stays on the canvas: nothing draws over it until the viewer asks.
        playing_ = false;
        page::show_state("ended");
    } catch (const std::exception& error) {
        stop(error.what());
    }
    return false;
}

}  // namespace brelvik::web
