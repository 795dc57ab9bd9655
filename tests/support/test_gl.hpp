// GL functions that only the tests call, to read back state and pixels.
#pragma once

#include "gl_functions.hpp"

namespace brelvik::testing {

// clang-format off
// The framebuffer and read-back functions come from the capture program's table (capture_gl).
#define BRELVIK_TEST_GL_ENTRY_POINTS(X)                                                     \
    X(glGetVertexAttribiv) X(glGetVertexAttribPointerv) X(glIsShader) X(glIsProgram)        \
    X(glGetUniformfv) X(glGetUniformiv) X(glClearColor) X(glGetBufferSubData)              \
    X(glGetProgramResourceIndex)
// clang-format on

struct TestEntryPoints {
#define BRELVIK_TEST_GL_FIELD(name) decltype(&::name) name = nullptr;
    BRELVIK_TEST_GL_ENTRY_POINTS(BRELVIK_TEST_GL_FIELD)
#undef BRELVIK_TEST_GL_FIELD
};

extern TestEntryPoints test_gl;

}  // namespace brelvik::testing
