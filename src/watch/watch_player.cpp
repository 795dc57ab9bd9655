// The watch mode's start-up and its picture.
#include "watch/watch_player.hpp"

#include "frame_size.hpp"
#include "gl/player_functions.hpp"
#include "playback/letterbox.hpp"

namespace brelvik::watch {

namespace {

// Both scenes in the demo's order, fractals first; the drawing prepared before them, once.
DemoScenes prepared_scenes(const tavolune::ShaderFolder& folder) {
    prepare_drawing(frame_width, frame_height);
    DemoScenes scenes = build_demo_scenes(folder);
    // Each program's code is made now, not on the first frame of its scene, which would stall.
    prime_programs({scenes.fractals.shader().program(), scenes.balls.shader().program()});
    return scenes;
}

}  // namespace

WatchPlayer::WatchPlayer(const tavolune::ShaderFolder& folder, double display_interval_ms,
                         bool full_size)
    : scenes_(prepared_scenes(folder)),
      samples_(frame_width, frame_height, gl_toolkit::largest_sample_count()) {
    if (samples_.samples() > 0) picture_.emplace(frame_width, frame_height, 0);
    gl::player_api.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GLint window_sample_buffers = 0;
    gl::player_api.glGetIntegerv(GL_SAMPLE_BUFFERS, &window_sample_buffers);
    window_has_one_sample_ = window_sample_buffers == 0;
    if (!full_size) sizes_.emplace(display_interval_ms);
    means_ = FrameCostSource::best_means();
}

void WatchPlayer::show(DrawingSize drawn, int window_width, int window_height) const {
    // A frame at the full size in a window of that size needs no scaling: its samples are averaged
    // straight into the window's pixels, the values that the picture would pass on unchanged, and a
    // whole blit is saved. Only into a window of one sample per pixel, which a blit of another
    // sample count may write.
    if (picture_ && window_has_one_sample_ && drawn == full_drawing_size &&
        window_width == frame_width && window_height == frame_height) {
        gl::player_api.glBindFramebuffer(GL_READ_FRAMEBUFFER, samples_.name());
        gl::player_api.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        gl::player_api.glBlitFramebuffer(0, 0, frame_width, frame_height, 0, 0, frame_width,
                                         frame_height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        return;
    }
    GLuint source = samples_.name();
    if (picture_) {
        gl::player_api.glBindFramebuffer(GL_READ_FRAMEBUFFER, samples_.name());
        gl::player_api.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, picture_->name());
        gl::player_api.glBlitFramebuffer(0, 0, drawn.width, drawn.height, 0, 0, drawn.width,
                                         drawn.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        source = picture_->name();
    }
    gl::player_api.glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
    gl::player_api.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    const PixelRectangle fitted =
        fit_keeping_aspect(frame_width, frame_height, window_width, window_height);
    if (fitted.x > 0 || fitted.y > 0 || fitted.width < window_width ||
        fitted.height < window_height) {
        gl::api.glViewport(0, 0, window_width, window_height);
        gl::api.glClear(GL_COLOR_BUFFER_BIT);
    }
    // A frame drawn at a smaller size fills the same rectangle, scaled up with the same filter.
    gl::player_api.glBlitFramebuffer(0, 0, drawn.width, drawn.height, fitted.x, fitted.y,
                                     fitted.x + fitted.width, fitted.y + fitted.height,
                                     GL_COLOR_BUFFER_BIT, GL_LINEAR);
}

}  // namespace brelvik::watch
