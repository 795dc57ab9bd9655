// The attribute list of the demo's pixel format.
#include "win32/pixel_format_request.hpp"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// GL's headers need windows.h before them.
#include <GL/gl.h>
#include <GL/wglext.h>

namespace brelvik::win32 {

std::vector<int> pixel_format_requirements(bool with_samples) {
    // Ten attribute/value pairs are always asked for.
    std::vector<int> list = {WGL_DRAW_TO_WINDOW_ARB, 1,
                             WGL_SUPPORT_OPENGL_ARB, 1,
                             WGL_PIXEL_TYPE_ARB,     WGL_TYPE_RGBA_ARB,
                             WGL_ACCELERATION_ARB,   WGL_FULL_ACCELERATION_ARB,
                             WGL_COLOR_BITS_ARB,     24,
                             WGL_ALPHA_BITS_ARB,     8,
                             WGL_DEPTH_BITS_ARB,     24,
                             WGL_STENCIL_BITS_ARB,   8,
                             WGL_DOUBLE_BUFFER_ARB,  1,
                             WGL_STEREO_ARB,         0};
    if (with_samples) {
        // With samples, two more pairs are added: a sample buffer and required_samples samples.
        // That makes 24 values before the terminator instead of 20.
        list.insert(list.end(), {WGL_SAMPLE_BUFFERS_ARB, 1, WGL_SAMPLES_ARB, required_samples});
    }
    // wglChoosePixelFormatARB reads pairs until it meets a 0 key, so without this it would read
    // past the list.
    list.push_back(0);
    return list;
}

}  // namespace brelvik::win32
