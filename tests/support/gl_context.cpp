// The shared offscreen context of the GL tests.
#include "support/gl_context.hpp"

#include <memory>

#include "demo_scenes.hpp"
#include "frame_size.hpp"
#include "offscreen/offscreen_context.hpp"

namespace brelvik::testing {

gl::Resolver context_resolver() { return sdl::gl_resolver(); }

void use_gl_context() {
    // Made once and released at exit, after the last test: no test holds a GL object by then, and
    // static destruction runs before the libraries behind the context are unloaded.
    static const std::unique_ptr<offscreen::OffscreenContext> context =
        std::make_unique<offscreen::OffscreenContext>();
    context->make_current();
    gl::load_player_tables(context_resolver());
}

void use_prepared_drawing() {
    use_gl_context();
    static const bool prepared = (prepare_drawing(frame_width, frame_height), true);
    (void)prepared;
}

}  // namespace brelvik::testing
