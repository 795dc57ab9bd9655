// A framebuffer with one colour renderbuffer, owned: the one way the players draw offscreen.
#pragma once

#include "gl/gl_functions.hpp"

namespace brelvik::gl_toolkit {

class Framebuffer {
public:
    // An RGBA8 colour buffer of width x height with samples per pixel (0 for one). The new
    // framebuffer is left bound. Throws std::runtime_error, releasing what it made, when the driver
    // cannot make it complete.
    Framebuffer(int width, int height, int samples);
    ~Framebuffer();
    Framebuffer(Framebuffer&& other) noexcept;
    Framebuffer& operator=(Framebuffer&& other) noexcept;
    Framebuffer(const Framebuffer&) = delete;
    Framebuffer& operator=(const Framebuffer&) = delete;

    // Binds it for drawing and reading, with a viewport of width x height from the bottom-left
    // corner: the whole framebuffer by default, or the smaller area that a frame is drawn in.
    void bind() const { bind(width_, height_); }
    void bind(int width, int height) const;
    GLuint name() const { return framebuffer_; }
    int width() const { return width_; }
    int height() const { return height_; }
    int samples() const { return samples_; }

private:
    void release() noexcept;

    int width_ = 0;
    int height_ = 0;
    int samples_ = 0;
    GLuint framebuffer_ = 0;
    GLuint colour_ = 0;
};

// The largest sample count the driver offers, up to 16.
int largest_sample_count();

}  // namespace brelvik::gl_toolkit
