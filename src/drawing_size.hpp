// The size that a frame is drawn at, and the ladder of sizes that a slow machine steps down.
#pragma once

#include <array>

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

// From the frame's own size down to a sixteenth of its pixels, all 16:9, each rung a quarter to a
// half fewer pixels than the one above.
inline constexpr std::array<DrawingSize, 8> drawing_size_ladder = {{{1920, 1080},
                                                                    {1600, 900},
                                                                    {1280, 720},
                                                                    {1120, 630},
                                                                    {960, 540},
                                                                    {800, 450},
                                                                    {640, 360},
                                                                    {480, 270}}};

}  // namespace brelvik
