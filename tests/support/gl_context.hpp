// A real GL context for the tests: llvmpipe through SDL's offscreen driver (EGL, no X needed).
#pragma once

#include <gtest/gtest.h>

#include "gl/gl_functions.hpp"
#include "gl/player_functions.hpp"

namespace brelvik::testing {

// The resolver of the test context.
gl::Resolver context_resolver();

// Makes the one context of the test process current (creating it on first use) and loads both
// tables afresh.
void use_gl_context();

// While it lives, the program's table may be changed at will: it holds what the table held when it
// was made and puts that back when it goes, so no test leaks a stub into the next.
class SavedGlTable {
public:
    SavedGlTable() : saved_(gl::api) {}
    ~SavedGlTable() { gl::api = saved_; }
    SavedGlTable(const SavedGlTable&) = delete;
    SavedGlTable& operator=(const SavedGlTable&) = delete;

    // The table as it was.
    const gl::EntryPoints& saved() const { return saved_; }

private:
    gl::EntryPoints saved_;
};

// use_gl_context, and the drawing prepared at the frame size as the demo prepares it: once, since
// the quad belongs to the context.
void use_prepared_drawing();

class GlTest : public ::testing::Test {
protected:
    void SetUp() override { use_gl_context(); }
};

}  // namespace brelvik::testing
