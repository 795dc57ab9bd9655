// Creating the canvas's WebGL 2 context through emscripten's HTML5 layer.
#include "web/web_context.hpp"

#include "diagnostics/fatal_error.hpp"

namespace brelvik::web {

// The drawing buffer is sized first, and a failure there is taken to mean the selector matches no
// canvas.
WebContext::WebContext(const char* canvas_selector, int width, int height) {
    if (emscripten_set_canvas_element_size(canvas_selector, width, height) !=
        EMSCRIPTEN_RESULT_SUCCESS) {
        throw FatalError(std::string("the page has no canvas ") + canvas_selector);
    }
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    // As the desktop's window format: opaque, with depth and stencil, antialiased.
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_TRUE;
    attributes.stencil = EM_TRUE;
    attributes.antialias = EM_TRUE;
    attributes.preserveDrawingBuffer = EM_FALSE;
    attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    attributes.failIfMajorPerformanceCaveat = EM_FALSE;
    context_ = emscripten_webgl_create_context(canvas_selector, &attributes);
    // Handles that are zero or negative mean the context could not be created.
    if (context_ <= 0) {
        throw FatalError("this browser offers no WebGL 2, which the demo needs to draw");
    }
    if (emscripten_webgl_make_context_current(context_) != EMSCRIPTEN_RESULT_SUCCESS) {
        // A constructor that throws runs no destructor, so the context is released here.
        emscripten_webgl_destroy_context(context_);
        throw FatalError("the WebGL 2 context cannot be made current");
    }
}

WebContext::~WebContext() {
    // Only a handle that was created is released.
    if (context_ > 0) emscripten_webgl_destroy_context(context_);
}

gl::Resolver WebContext::resolver() {
    // The lambda captures nothing, so it converts to the resolver's function pointer; its user
    // data is null.
    return gl::Resolver{
        [](void*, const char* name) { return emscripten_webgl_get_proc_address(name); }, nullptr};
}

}  // namespace brelvik::web
