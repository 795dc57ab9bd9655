// The size that a frame is drawn at: the frame's own, or a smaller one that shows the same picture.
#pragma once

#include "frame_size.hpp"

namespace brelvik {

// Pixels from the bottom-left corner of the frame; the scenes take it as their width and height,
// so a smaller size shows the same picture, less sharp.
struct DrawingSize {
    int width = frame_width;
    int height = frame_height;
    long pixels() const { return static_cast<long>(width) * height; }
    bool operator==(const DrawingSize&) const = default;
};

inline constexpr DrawingSize full_drawing_size{frame_width, frame_height};

}  // namespace brelvik
