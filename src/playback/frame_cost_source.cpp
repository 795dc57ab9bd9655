// Each frame's drawing cost from the GPU's timer, a fence or the display's pace.
#include "playback/frame_cost_source.hpp"

#include <cstring>

#include "gl/player_functions.hpp"

namespace brelvik {

namespace {

double ms_between(FrameCostSource::Clock::time_point from, FrameCostSource::Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// A timer whose figures are not the drawing's time. llvmpipe's read almost nothing with one
// rasteriser thread and a tenth to a half of the time up to a fence with several, varying from
// frame to frame: its fence is the figure to take.
bool timer_is_trusted() {
    const auto* renderer =
        reinterpret_cast<const char*>(gl::player_api.glGetString(GL_RENDERER));
    return renderer != nullptr && std::strstr(renderer, "llvmpipe") == nullptr;
}

}  // namespace

FrameCostSource::Means FrameCostSource::best_means() {
    GLint major = 0;
    GLint minor = 0;
    gl::player_api.glGetIntegerv(GL_MAJOR_VERSION, &major);
    gl::player_api.glGetIntegerv(GL_MINOR_VERSION, &minor);
    const int version = major * 10 + minor;
    if (version >= 33) {
        GLint bits = 0;
        gl::player_api.glGetQueryiv(GL_TIME_ELAPSED, GL_QUERY_COUNTER_BITS, &bits);
        if (bits > 0 && timer_is_trusted()) return Means::gpu_timer;
    }
    if (version >= 32) return Means::fence;
    return Means::display_paced;
}

FrameCostSource::FrameCostSource(DrawingSizeController& sizes, Means means,
                                 bool timer_can_be_disjoint)
    : sizes_(sizes), means_(means) {
    // Desktop GL has no disjoint flag to read.
    if (means_ == Means::gpu_timer) timer_.emplace(timer_can_be_disjoint);
}

void FrameCostSource::drawing_begun(Clock::time_point now) {
    begun_ = now;
    if (means_ == Means::animation_frames) {
        if (last_begun_) sizes_.frame_presented(ms_between(*last_begun_, now));
        last_begun_ = now;
    }
    if (!timer_) return;
    // The results come a frame or two late: one of a frame drawn at another size is not this
    // size's cost.
    for (const auto& timed : timer_->finished()) {
        if (timed.tag == sizes_.size().pixels()) sizes_.frame_drawn(timed.ms);
    }
    timer_->begin(sizes_.size().pixels());
}

void FrameCostSource::drawing_issued() {
    if (means_ == Means::gpu_timer) {
        timer_->end();
    } else if (means_ == Means::fence && begun_) {
        GLsync fence = gl::player_api.glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        const auto timeout =
            std::chrono::duration_cast<std::chrono::nanoseconds>(longest_fence_wait).count();
        gl::player_api.glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT,
                                        static_cast<GLuint64>(timeout));
        gl::player_api.glDeleteSync(fence);
    }
}

void FrameCostSource::frame_presented(Clock::time_point drawn_at, Clock::time_point presented_at) {
    if (means_ == Means::fence && begun_) sizes_.frame_drawn(ms_between(*begun_, drawn_at));
    if (means_ == Means::display_paced && last_presented_) {
        sizes_.frame_presented(ms_between(*last_presented_, presented_at));
    }
    begun_.reset();
    last_presented_ = presented_at;
}

}  // namespace brelvik
