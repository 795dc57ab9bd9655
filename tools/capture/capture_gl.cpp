// Resolution of the capture program's own entry points.
#include "capture_gl.hpp"

#include <string>

namespace brelvik::capture {

// The one table the loader fills; its pointers stay null until it runs.
CaptureEntryPoints capture_gl;

std::string load_capture_entry_points(gl::Resolver resolve) {
    std::string missing;
// A null pointer is still stored and loading continues, but only the first missing name is kept
// for the returned message.
#define BRELVIK_CAPTURE_GL_LOAD(name)                                              \
    capture_gl.name = reinterpret_cast<decltype(capture_gl.name)>(resolve(#name)); \
    if (capture_gl.name == nullptr && missing.empty()) missing = #name;
    BRELVIK_CAPTURE_GL_ENTRY_POINTS(BRELVIK_CAPTURE_GL_LOAD)
#undef BRELVIK_CAPTURE_GL_LOAD
    return missing;
}

}  // namespace brelvik::capture
