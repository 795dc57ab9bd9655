// The frame drawn offscreen, read back or shown in a window.
#include "gl_toolkit/render_target.hpp"

#include <algorithm>
#include <cstring>

#include "gl/player_functions.hpp"
#include "gl_toolkit/letterbox.hpp"

namespace brelvik::gl_toolkit {

RenderTarget::RenderTarget(int width, int height, int samples)
    : width_(width),
      height_(height),
      samples_(samples > 1 ? samples : 0),
      draw_(width, height, samples_) {
    if (samples_ > 0) picture_.emplace(width, height, 0);
    bind_for_drawing();
}

void RenderTarget::bind_for_drawing() const { bind_for_drawing({width_, height_}); }

void RenderTarget::bind_for_drawing(DrawingSize drawn) const {
    drawn_ = {std::min(drawn.width, width_), std::min(drawn.height, height_)};
    draw_.bind(drawn_.width, drawn_.height);
}

GLuint RenderTarget::downsample() const {
    if (!picture_) return draw_.name();
    gl::player_api.glBindFramebuffer(GL_READ_FRAMEBUFFER, draw_.name());
    gl::player_api.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, picture_->name());
    gl::player_api.glBlitFramebuffer(0, 0, drawn_.width, drawn_.height, 0, 0, drawn_.width,
                                     drawn_.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    return picture_->name();
}

void RenderTarget::bind_picture_for_reading() const {
    gl::player_api.glBindFramebuffer(GL_READ_FRAMEBUFFER, downsample());
}

void RenderTarget::read_rgb(std::vector<std::uint8_t>& pixels) const {
    bind_picture_for_reading();
    const DrawingSize area = drawn_;
    GLint alignment = 4;
    gl::player_api.glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    gl::player_api.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    const std::size_t row = static_cast<std::size_t>(area.width) * 3;
    pixels.resize(row * static_cast<std::size_t>(area.height));
    gl::player_api.glReadPixels(0, 0, area.width, area.height, GL_RGB, GL_UNSIGNED_BYTE,
                                pixels.data());
    gl::player_api.glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    // GL's rows run bottom up.
    std::vector<std::uint8_t> swap(row);
    for (int y = 0; y < area.height / 2; ++y) {
        std::uint8_t* top = pixels.data() + static_cast<std::size_t>(y) * row;
        std::uint8_t* bottom = pixels.data() + static_cast<std::size_t>(area.height - 1 - y) * row;
        std::memcpy(swap.data(), top, row);
        std::memcpy(top, bottom, row);
        std::memcpy(bottom, swap.data(), row);
    }
    bind_for_drawing(area);
}

void RenderTarget::present_letterboxed(const WindowFramebuffer& window) const {
    const int window_width = window.size.width;
    const int window_height = window.size.height;
    // A frame of the whole size in a window of that size needs no scaling: its samples are averaged
    // straight into the window's pixels, the values that the picture would pass on unchanged, and a
    // whole blit is saved. Only into a window of one sample per pixel, since a blit between two
    // sample counts fails.
    if (picture_ && window.one_sample && drawn_ == DrawingSize{width_, height_} &&
        window.size == drawn_) {
        gl::player_api.glBindFramebuffer(GL_READ_FRAMEBUFFER, draw_.name());
        gl::player_api.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, window.name);
        gl::player_api.glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_,
                                         GL_COLOR_BUFFER_BIT, GL_NEAREST);
        return;
    }
    // A multisampled source can only be blitted at its own size, hence the downsample first; the
    // scaling itself filters.
    bind_picture_for_reading();
    gl::player_api.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, window.name);
    const PixelRectangle fitted = fit_keeping_aspect(width_, height_, window_width, window_height);
    if (fitted.x > 0 || fitted.y > 0 || fitted.width < window_width ||
        fitted.height < window_height) {
        gl::api.glViewport(0, 0, window_width, window_height);
        gl::api.glClear(GL_COLOR_BUFFER_BIT);
    }
    // A frame drawn at a smaller size fills the same rectangle, scaled up with the same filter.
    gl::player_api.glBlitFramebuffer(0, 0, drawn_.width, drawn_.height, fitted.x, fitted.y,
                                     fitted.x + fitted.width, fitted.y + fitted.height,
                                     GL_COLOR_BUFFER_BIT, GL_LINEAR);
}

}  // namespace brelvik::gl_toolkit
