// Creation and release of a window with its context.
#include "sdl/window_context.hpp"

namespace brelvik::sdl {

namespace {

std::string wording(WindowContextError::Step step, const std::string& cause) {
    return (step == WindowContextError::Step::window ? "cannot create the window: "
                                                     : "cannot create the OpenGL context: ") +
           cause;
}

}  // namespace

WindowContextError::WindowContextError(Step failed, const std::string& cause)
    : FatalError(wording(failed, cause)), step_(failed), cause_(cause) {}

WindowContext::WindowContext(const char* title, int width, int height, Uint32 flags,
                             const PixelFormat& format) {
    request_pixel_format(format);
    window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width,
                               height, flags);
    if (window_ == nullptr)
        throw WindowContextError(WindowContextError::Step::window, SDL_GetError());
    context_ = SDL_GL_CreateContext(window_);
    if (context_ == nullptr) {
        const std::string cause = SDL_GetError();
        SDL_DestroyWindow(window_);
        throw WindowContextError(WindowContextError::Step::context, cause);
    }
}

WindowContext::~WindowContext() {
    SDL_GL_DeleteContext(context_);
    SDL_DestroyWindow(window_);
}

void WindowContext::make_current() const {
    if (SDL_GL_MakeCurrent(window_, context_) != 0) {
        throw FatalError(std::string("cannot make the OpenGL context current: ") + SDL_GetError());
    }
}

void WindowContext::pace_by_display() const {
    if (SDL_GL_SetSwapInterval(1) == 0) return;
    const std::string cause = SDL_GetError();
    if (!means_no_swap_control(cause)) {
        throw FatalError("cannot set the swap interval to 1: " + cause);
    }
}

gl::Resolver gl_resolver() {
    return {[](void*, const char* name) { return SDL_GL_GetProcAddress(name); }, nullptr};
}

bool means_no_swap_control(std::string_view error) {
    // SDL reports a missing swap control only through its (English) error texts: the first when it
    // found no swap-control entry point it would use, the second when the video backend has no swap
    // control at all. Any other text is a real failure.
    return error == "That operation is not supported" ||
           error == "Setting the swap interval is not supported";
}

}  // namespace brelvik::sdl
