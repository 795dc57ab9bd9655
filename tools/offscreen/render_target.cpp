// Framebuffer objects for offline rendering.
#include "offscreen/render_target.hpp"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "offscreen/offscreen_gl.hpp"

namespace brelvik::offscreen {

namespace {

// The new framebuffer and renderbuffer are left bound. The ids land in the caller's fields before
// the completeness check, so when it throws, release() still finds them and deletes them. A
// samples of 0 gives single-sampled storage.
void make_framebuffer(GLuint& framebuffer, GLuint& colour, int width, int height, int samples) {
    tool_api.glGenFramebuffers(1, &framebuffer);
    tool_api.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    tool_api.glGenRenderbuffers(1, &colour);
    tool_api.glBindRenderbuffer(GL_RENDERBUFFER, colour);
    tool_api.glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
    tool_api.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                       colour);
    if (tool_api.glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        throw std::runtime_error("the GL driver cannot make a " + std::to_string(width) + "x" +
                                 std::to_string(height) + " framebuffer with " +
                                 std::to_string(samples) + " samples");
    }
}

}  // namespace

// If the query fails and writes nothing, the preset 0 is returned, and the constructor treats 0 as
// single-sampled.
int largest_sample_count() {
    GLint samples = 0;
    tool_api.glGetIntegerv(GL_MAX_SAMPLES, &samples);
    return std::clamp(samples, 0, 16);
}

// A request for 1 sample becomes 0, so it takes the single-sampled path, with no picture
// framebuffer and no blit.
RenderTarget::RenderTarget(int width, int height, int samples)
    : width_(width), height_(height), samples_(samples > 1 ? samples : 0) {
    try {
        make_framebuffer(draw_framebuffer_, draw_colour_, width, height, samples_);
        // Only a multisampled target needs a second framebuffer to average into. Otherwise
        // picture_framebuffer_ stays 0, which downsample() tests for.
        if (samples_ > 0) make_framebuffer(picture_framebuffer_, picture_colour_, width, height, 0);
    } catch (...) {
        // No destructor runs for an object whose constructor threw.
        release();
        throw;
    }
    // The draw framebuffer is bound last because make_framebuffer left the picture framebuffer
    // bound when it made one.
    bind_for_drawing();
}

RenderTarget::~RenderTarget() { release(); }

void RenderTarget::release() {
    // A framebuffer that is deleted while bound leaves the binding at 0 by itself; one bound by
    // anyone else stays bound.
    for (GLuint* framebuffer : {&draw_framebuffer_, &picture_framebuffer_}) {
        // An id of 0 means nothing was made, so a half-built target from a throwing constructor
        // deletes only what exists.
        if (*framebuffer != 0) tool_api.glDeleteFramebuffers(1, framebuffer);
    }
    for (GLuint* colour : {&draw_colour_, &picture_colour_}) {
        if (*colour != 0) tool_api.glDeleteRenderbuffers(1, colour);
    }
    // With every id at 0, a second release() does nothing.
    draw_framebuffer_ = draw_colour_ = picture_framebuffer_ = picture_colour_ = 0;
}

void RenderTarget::bind_for_drawing() const { bind_for_drawing({width_, height_}); }

void RenderTarget::bind_for_drawing(DrawingSize drawn) const {
    // The drawn area is clamped to the target: a request for 2000x800 on a 1920x1080 target gives
    // 1920x800. drawn_ is mutable so that const binds can record it for downsample() and
    // read_rgb().
    drawn_ = {std::min(drawn.width, width_), std::min(drawn.height, height_)};
    tool_api.glBindFramebuffer(GL_FRAMEBUFFER, draw_framebuffer_);
    gl::api.glViewport(0, 0, drawn_.width, drawn_.height);
}

GLuint RenderTarget::downsample() const {
    // A single-sampled draw framebuffer already holds the picture, so there is nothing to blit.
    if (picture_framebuffer_ == 0) return draw_framebuffer_;
    tool_api.glBindFramebuffer(GL_READ_FRAMEBUFFER, draw_framebuffer_);
    tool_api.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, picture_framebuffer_);
    // Only the drawn rectangle from the bottom-left corner is averaged. Source and destination
    // have the same size, so nothing is scaled.
    tool_api.glBlitFramebuffer(0, 0, drawn_.width, drawn_.height, 0, 0, drawn_.width, drawn_.height,
                               GL_COLOR_BUFFER_BIT, GL_NEAREST);
    return picture_framebuffer_;
}

void RenderTarget::bind_picture_for_reading() const {
    tool_api.glBindFramebuffer(GL_READ_FRAMEBUFFER, downsample());
}

void RenderTarget::read_rgb(std::vector<std::uint8_t>& pixels) const {
    bind_picture_for_reading();
    const DrawingSize area = drawn_;
    GLint alignment = 4;
    // The caller's pack alignment is saved and put back afterwards. Alignment 1 is needed because
    // RGB rows need not be multiples of 4: a width of 5 gives 15-byte rows, which alignment 4
    // would pad to 16.
    tool_api.glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    tool_api.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    const std::size_t row = static_cast<std::size_t>(area.width) * 3;
    pixels.resize(row * static_cast<std::size_t>(area.height));
    tool_api.glReadPixels(0, 0, area.width, area.height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    tool_api.glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    // GL's rows run bottom up.
    std::vector<std::uint8_t> swap(row);
    // Row y swaps with row height-1-y over the first half only; with an odd height the middle row
    // stays where it is.
    for (int y = 0; y < area.height / 2; ++y) {
        std::uint8_t* top = pixels.data() + static_cast<std::size_t>(y) * row;
        std::uint8_t* bottom = pixels.data() + static_cast<std::size_t>(area.height - 1 - y) * row;
        std::memcpy(swap.data(), top, row);
        std::memcpy(top, bottom, row);
        std::memcpy(bottom, swap.data(), row);
    }
    // downsample() left the picture framebuffer bound for drawing, so the draw framebuffer is
    // bound again at the same drawn size.
    bind_for_drawing(area);
}

}  // namespace brelvik::offscreen
