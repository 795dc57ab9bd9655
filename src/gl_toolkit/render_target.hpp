// A framebuffer drawn offscreen, multisampled or not, averaged to one sample to be read or shown.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "drawing_size.hpp"
#include "gl/gl_functions.hpp"
#include "gl_toolkit/framebuffer.hpp"
#include "gl_toolkit/window_framebuffer.hpp"

namespace brelvik::gl_toolkit {

class RenderTarget {
public:
    // samples of 0 or 1 make a single-sampled target. A new target is bound for drawing. Throws
    // std::runtime_error, releasing what it made, when the driver cannot make it.
    RenderTarget(int width, int height, int samples);

    // Binds the multisampled framebuffer with a viewport of the whole target.
    void bind_for_drawing() const;
    // The same with a viewport of the drawn area only, from the bottom-left corner, which
    // downsampling and reading then take (a frame drawn at a smaller size).
    void bind_for_drawing(DrawingSize drawn) const;
    // Downsamples and reads the drawn area as RGB bytes, top row first, the way image files store
    // it.
    void read_rgb(std::vector<std::uint8_t>& pixels) const;
    // Downsamples and binds the single-sampled picture for reading (a blit elsewhere, say); the
    // target is bound for drawing again with bind_for_drawing.
    void bind_picture_for_reading() const;
    // The drawn area scaled with the linear filter to fill the window's largest rectangle of the
    // target's shape, centred, black bars beside it. The window is left bound for drawing; the
    // target is bound for drawing again with bind_for_drawing.
    void present_letterboxed(const WindowFramebuffer& window) const;
    int width() const { return width_; }
    // What the last bind_for_drawing drew into.
    DrawingSize drawn() const { return drawn_; }
    int height() const { return height_; }
    int samples() const { return samples_; }

private:
    // Averages the samples into the single-sampled framebuffer that then holds the picture.
    GLuint downsample() const;

    int width_;
    int height_;
    int samples_;
    mutable DrawingSize drawn_;
    Framebuffer draw_;
    // Only for a multisampled target: the single-sampled picture its samples are averaged into.
    std::optional<Framebuffer> picture_;
};

}  // namespace brelvik::gl_toolkit
