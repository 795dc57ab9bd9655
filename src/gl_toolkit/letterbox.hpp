// Where a picture goes in a window of another shape: as large as fits, centred, its aspect kept.
#pragma once

namespace brelvik::gl_toolkit {

struct PixelRectangle {
    int x;
    int y;
    int width;
    int height;
};

// The bars fall to the sides of a window wider than the picture and above and below in a taller
// one. An empty window gives an empty rectangle.
PixelRectangle fit_keeping_aspect(int picture_width, int picture_height, int window_width,
                                  int window_height);

}  // namespace brelvik::gl_toolkit
