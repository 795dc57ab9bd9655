// GL functions that only the tests call, to read back state and pixels.
#pragma once

#include "gl_functions.hpp"

namespace brelvik::testing {

// clang-format off
#define BRELVIK_TEST_GL_ENTRY_POINTS(X)                                                          \
    X(glReadPixels) X(glGetIntegerv) X(glGetVertexAttribiv) X(glGetVertexAttribPointerv)        \
    X(glGetAttachedShaders) X(glIsShader) X(glIsProgram) X(glGetUniformfv) X(glGetUniformiv)    \
    X(glGenFramebuffers) X(glBindFramebuffer) X(glGenRenderbuffers) X(glBindRenderbuffer)       \
    X(glRenderbufferStorage) X(glFramebufferRenderbuffer) X(glCheckFramebufferStatus)           \
    X(glDeleteFramebuffers) X(glDeleteRenderbuffers) X(glClearColor) X(glFinish)                \
    X(glGetBufferSubData) X(glIsEnabled) X(glDisable) X(glGetString) X(glGetError)              \
    X(glIsBuffer) X(glIsVertexArray) X(glGetProgramResourceIndex)
// clang-format on

struct TestEntryPoints {
#define BRELVIK_TEST_GL_FIELD(name) decltype(&::name) name = nullptr;
    BRELVIK_TEST_GL_ENTRY_POINTS(BRELVIK_TEST_GL_FIELD)
#undef BRELVIK_TEST_GL_FIELD
};

extern TestEntryPoints test_gl;

}  // namespace brelvik::testing
