// The fitting of the picture into the window.
#include "gl_toolkit/letterbox.hpp"

#include <cstdint>

namespace brelvik::gl_toolkit {

PixelRectangle fit_keeping_aspect(int picture_width, int picture_height, int window_width,
                                  int window_height) {
    if (window_width <= 0 || window_height <= 0 || picture_width <= 0 || picture_height <= 0) {
        return {0, 0, 0, 0};
    }
    // Compared in integers, so a window of exactly the picture's shape gets no bar at all.
    const std::int64_t wide = std::int64_t{window_width} * picture_height;
    const std::int64_t tall = std::int64_t{window_height} * picture_width;
    int width = window_width;
    int height = window_height;
    if (wide > tall) {
        width = static_cast<int>(
            (std::int64_t{window_height} * picture_width + picture_height / 2) / picture_height);
    } else if (wide < tall) {
        height = static_cast<int>(
            (std::int64_t{window_width} * picture_height + picture_width / 2) / picture_width);
    }
    return {(window_width - width) / 2, (window_height - height) / 2, width, height};
}

}  // namespace brelvik::gl_toolkit
