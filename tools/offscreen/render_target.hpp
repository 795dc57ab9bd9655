// A multisampled framebuffer of the capture size, downsampled into a single-sampled one to be read.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "drawing_size.hpp"
#include "gl/gl_functions.hpp"
#include "gl_toolkit/framebuffer.hpp"

namespace brelvik::offscreen {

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
    gl_toolkit::Framebuffer draw_;
    // Only for a multisampled target: the single-sampled picture its samples are averaged into.
    std::optional<gl_toolkit::Framebuffer> picture_;
};

// The largest sample count the driver offers, up to 16.
int largest_sample_count();

}  // namespace brelvik::offscreen
