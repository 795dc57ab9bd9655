// The page's canvas at the drawing size.
#include "web/page_platform.hpp"

#include <emscripten/html5.h>

#include "gl/gl_functions.hpp"

namespace brelvik::web {

void PagePlatform::resize_drawable(DrawingSize size) {
    if (size == canvas_) return;
    canvas_ = size;
    emscripten_set_canvas_element_size(canvas_selector_, size.width, size.height);
    gl::api.glViewport(0, 0, size.width, size.height);
}

}  // namespace brelvik::web
