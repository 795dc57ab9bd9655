// Creation and release of a window with its context.
#include "window_context.hpp"

namespace brelvik {

WindowContext::WindowContext(const char* title, int width, int height, Uint32 flags) {
    // The window is created first, because SDL makes the context for an existing window.
    window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width,
                               height, flags);
    if (window_ == nullptr)
        throw WindowContextError(WindowContextError::Step::window, SDL_GetError());
    context_ = SDL_GL_CreateContext(window_);
    if (context_ == nullptr) {
        // The reason is copied before SDL_DestroyWindow, which may replace SDL's error text.
        const std::string cause = SDL_GetError();
        // Destroyed here because the destructor does not run when the constructor throws.
        SDL_DestroyWindow(window_);
        throw WindowContextError(WindowContextError::Step::context, cause);
    }
}

WindowContext::~WindowContext() {
    // The context is deleted before the window it was made for.
    SDL_GL_DeleteContext(context_);
    SDL_DestroyWindow(window_);
}

bool WindowContext::make_current(std::string& error) const {
    if (SDL_GL_MakeCurrent(window_, context_) == 0) return true;
    error = SDL_GetError();
    return false;
}

gl::Resolver WindowContext::resolver() {
    // A lambda without captures converts to a plain function pointer; the resolver's user data is
    // nullptr and is ignored.
    return {[](void*, const char* name) { return SDL_GL_GetProcAddress(name); }, nullptr};
}

}  // namespace brelvik
