// The canvas's WebGL 2 context: made current, with the resolver of its entry points.
#pragma once

#include <emscripten/html5.h>

#include "gl/gl_functions.hpp"

namespace brelvik::web {

class WebContext {
public:
    // An antialiased WebGL 2 context on the canvas of the selector, whose drawing buffer is set to
    // width x height, made current. A browser without WebGL 2 is a FatalError that says so.
    WebContext(const char* canvas_selector, int width, int height);
    ~WebContext();
    WebContext(const WebContext&) = delete;
    WebContext& operator=(const WebContext&) = delete;

    // Looks the entry points up among the WebGL 1 and 2 functions; a name WebGL lacks gives null.
    static gl::Resolver resolver();

private:
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context_ = 0;
};

}  // namespace brelvik::web
