// The GL entry points that only the capture program needs: framebuffers, resolve and read-back.
#pragma once

#include "gl_functions.hpp"

namespace brelvik::capture {

// clang-format off
#define BRELVIK_CAPTURE_GL_ENTRY_POINTS(X)                                                  \
    X(glGenFramebuffers) X(glBindFramebuffer) X(glDeleteFramebuffers) X(glGenRenderbuffers) \
    X(glBindRenderbuffer) X(glDeleteRenderbuffers) X(glRenderbufferStorageMultisample)      \
    X(glFramebufferRenderbuffer) X(glCheckFramebufferStatus) X(glBlitFramebuffer)           \
    X(glReadPixels) X(glPixelStorei) X(glGetIntegerv) X(glGetString) X(glFinish)
// clang-format on

struct CaptureEntryPoints {
#define BRELVIK_CAPTURE_GL_FIELD(name) decltype(&::name) name = nullptr;
    BRELVIK_CAPTURE_GL_ENTRY_POINTS(BRELVIK_CAPTURE_GL_FIELD)
#undef BRELVIK_CAPTURE_GL_FIELD
};

extern CaptureEntryPoints capture_gl;

// Resolves the table; the name of the first entry point the context lacks, or empty.
std::string load_capture_entry_points(gl::Resolver resolve);

}  // namespace brelvik::capture
