// Framebuffer objects made whole or not at all, and released by their one owner.
#include "gl_toolkit/framebuffer.hpp"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

#include "gl/player_functions.hpp"

namespace brelvik::gl_toolkit {

// Reads GL_MAX_SAMPLES into a value that starts at 0, then clamps it to 0..16. A driver reporting
// 32 gives 16, and a negative report gives 0.
int largest_sample_count() {
    GLint samples = 0;
    gl::player_api.glGetIntegerv(GL_MAX_SAMPLES, &samples);
    return std::clamp(samples, 0, 16);
}

// A request of 0 or 1 sample is stored as 0. That stored value, not the argument, is what the
// storage call and the error message use, so asking for 1 reports 0 samples.
Framebuffer::Framebuffer(int width, int height, int samples)
    : width_(width), height_(height), samples_(samples > 1 ? samples : 0) {
    gl::player_api.glGenFramebuffers(1, &framebuffer_);
    // The framebuffer must be bound before the attach below, because that attach acts on whatever
    // is bound to GL_FRAMEBUFFER.
    gl::player_api.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    gl::player_api.glGenRenderbuffers(1, &colour_);
    gl::player_api.glBindRenderbuffer(GL_RENDERBUFFER, colour_);
    gl::player_api.glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_RGBA8, width,
                                                    height);
    gl::player_api.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                             colour_);
    // The check runs on the new framebuffer while it is still bound; on success it stays bound.
    if (gl::player_api.glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        // No destructor runs for an object whose constructor threw.
        release();
        throw std::runtime_error("the GL driver cannot make a " + std::to_string(width) + "x" +
                                 std::to_string(height) + " framebuffer with " +
                                 std::to_string(samples_) + " samples");
    }
}

Framebuffer::~Framebuffer() { release(); }

// The source keeps its sizes but gets names of 0, so its own release deletes nothing.
Framebuffer::Framebuffer(Framebuffer&& other) noexcept
    : width_(other.width_),
      height_(other.height_),
      samples_(other.samples_),
      framebuffer_(std::exchange(other.framebuffer_, 0)),
      colour_(std::exchange(other.colour_, 0)) {}

Framebuffer& Framebuffer::operator=(Framebuffer&& other) noexcept {
    // Without this guard, a self-move would delete the names and then take back the zeroed ones.
    if (this != &other) {
        release();
        width_ = other.width_;
        height_ = other.height_;
        samples_ = other.samples_;
        framebuffer_ = std::exchange(other.framebuffer_, 0);
        colour_ = std::exchange(other.colour_, 0);
    }
    return *this;
}

void Framebuffer::bind(int width, int height) const {
    gl::player_api.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    gl::api.glViewport(0, 0, width, height);
}

void Framebuffer::release() noexcept {
    // A framebuffer deleted while bound leaves the binding at 0 by itself; one bound by anyone else
    // stays bound.
    if (framebuffer_ != 0) gl::player_api.glDeleteFramebuffers(1, &framebuffer_);
    if (colour_ != 0) gl::player_api.glDeleteRenderbuffers(1, &colour_);
    // Zeroing means a later call skips both deletes.
    framebuffer_ = colour_ = 0;
}

}  // namespace brelvik::gl_toolkit
