// The shared offscreen context of the GL tests.
#include "gl_context.hpp"

#include <memory>
#include <stdexcept>
#include <string>

#include "capture_gl.hpp"
#include "offscreen_context.hpp"

namespace brelvik::testing {

TestEntryPoints test_gl;

gl::Resolver context_resolver() { return capture::OffscreenContext::resolver(); }

void use_gl_context() {
    // Made once and kept to the end of the process: the test binaries exit without tearing down
    // SDL.
    static capture::OffscreenContext* const context = new capture::OffscreenContext;
    context->make_current();
    gl::load_entry_points(gl::api, context_resolver());
    if (const std::string missing = capture::load_capture_entry_points(context_resolver());
        !missing.empty()) {
        throw std::runtime_error("the test context lacks " + missing);
    }
#define BRELVIK_TEST_GL_LOAD(name) \
    test_gl.name = reinterpret_cast<decltype(test_gl.name)>(context_resolver()(#name));
    BRELVIK_TEST_GL_ENTRY_POINTS(BRELVIK_TEST_GL_LOAD)
#undef BRELVIK_TEST_GL_LOAD
}

}  // namespace brelvik::testing
