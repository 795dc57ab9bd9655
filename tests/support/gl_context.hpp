// A real GL context for the tests: llvmpipe through SDL's offscreen driver (EGL, no X needed).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "gl_functions.hpp"
#include "test_gl.hpp"

namespace brelvik::testing {

// The resolver of the test context.
gl::Resolver context_resolver();

// Makes the one context of the test process current (creating it on first use) and loads both
// tables afresh, so that no test sees what an earlier one put into the program's table.
void use_gl_context();

// A framebuffer object of one RGBA8 colour renderbuffer, bound for drawing and reading while it
// lives.
class OffscreenTarget {
public:
    OffscreenTarget(int width, int height);
    ~OffscreenTarget();
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;

    // RGBA bytes, bottom row first, as GL reads them.
    std::vector<std::uint8_t> read_pixels() const;
    int width() const { return width_; }
    int height() const { return height_; }

private:
    int width_;
    int height_;
    GLuint framebuffer_ = 0;
    GLuint colour_ = 0;
};

class GlTest : public ::testing::Test {
protected:
    void SetUp() override { use_gl_context(); }
};

}  // namespace brelvik::testing
