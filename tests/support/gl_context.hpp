// A real GL context for the tests: llvmpipe through SDL's offscreen driver (EGL, no X needed).
#pragma once

#include <gtest/gtest.h>

#include "gl_functions.hpp"
#include "test_gl.hpp"

namespace brelvik::testing {

// The resolver of the test context.
gl::Resolver context_resolver();

// Makes the one context of the test process current (creating it on first use) and loads the
// program's, the capture program's and the tests' tables afresh, so that no test sees what an
// earlier one put into the program's table.
void use_gl_context();

class GlTest : public ::testing::Test {
protected:
    void SetUp() override { use_gl_context(); }
};

}  // namespace brelvik::testing
