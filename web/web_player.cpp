// Playing and showing the demo in the page.
#include "web/web_player.hpp"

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

// The page's settings of the player: the browser's animation frames come at the display's rate,
// which the page cannot ask for, and WebGL's timer can be disjoint.
player::PlayerSettings page_settings(const PageRequest& request) {
    player::PlayerSettings settings;
    if (request.full_size) return settings;
    settings.display_interval_ms = assumed_display_interval_ms;
    // The GPU's own time where the browser offers timer queries.
    const bool timer =
        emscripten_webgl_enable_extension(emscripten_webgl_get_current_context(),
                                          "EXT_disjoint_timer_query_webgl2") == EM_TRUE;
    settings.means =
        timer ? FrameCostSource::Means::gpu_timer : FrameCostSource::Means::animation_frames;
    settings.timer_can_be_disjoint = true;
    return settings;
}

}  // namespace

WebPlayer::WebPlayer(PageRequest request, const char* canvas_selector)
    : request_(request), platform_(canvas_selector) {}

void WebPlayer::start(DemoScenes scenes) {
    scenes_.emplace(std::move(scenes));
    const DemoScenes& drawn = *scenes_;
    player_.emplace(drawn.balls, drawn.fractals, page_settings(request_));
    if (request_.kind == PageRequest::Kind::play) {
        // Each program's code is made before the clock starts, not on the first frame of its
        // scene, which would then stall; a read of one pixel waits until it is.
        prime_programs({drawn.fractals.shader().program(), drawn.balls.shader().program()});
        std::uint8_t pixel[4] = {};
        gl::player_api.glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        const DrawingSize canvas = platform_.drawable_size();
        gl::api.glViewport(0, 0, canvas.width, canvas.height);
        play_from(request_.ms);
        return;
    }
    try {
        platform_.resize_drawable(full_drawing_size);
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
    player_->start_at(platform_, ms);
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
        platform_.animation_frame_began(frame_time_ms);
        const FrameOutcome outcome = player_->frame(platform_);
        in_flight_.push_back(gl::player_api.glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0));
        page::frame_shown(player_->drawn_size());
        if (outcome.goes_on) return true;
        // The last frame stays on the canvas: nothing draws over it until the viewer asks.
        playing_ = false;
        page::show_state("ended");
    } catch (const std::exception& error) {
        stop(error.what());
    }
    return false;
}

}  // namespace brelvik::web
