// The offscreen context: a tiny hidden pbuffer surface, since all drawing goes to framebuffers.
#include "offscreen_context.hpp"

#include <stdexcept>
#include <string>

#include "offscreen_gl.hpp"

namespace brelvik::offscreen {

OffscreenContext::OffscreenContext() {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    // Nothing here pumps SDL's events, so SIGINT and SIGTERM must not become SDL's quit event: the
    // program that uses the context handles them (or dies of them) itself.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        throw std::runtime_error(std::string("cannot start SDL's offscreen driver: ") +
                                 SDL_GetError());
    }
    SDL_GL_ResetAttributes();
    window_ =
        SDL_CreateWindow("brelvik-offscreen", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (window_ == nullptr) {
        const std::string cause = SDL_GetError();
        SDL_Quit();
        throw std::runtime_error("cannot create an offscreen GL surface: " + cause);
    }
    context_ = SDL_GL_CreateContext(window_);
    if (context_ == nullptr) {
        const std::string cause = SDL_GetError();
        SDL_DestroyWindow(window_);
        SDL_Quit();
        throw std::runtime_error("cannot create an offscreen GL context: " + cause);
    }
}

OffscreenContext::~OffscreenContext() {
    SDL_GL_DeleteContext(context_);
    SDL_DestroyWindow(window_);
    SDL_Quit();
}

void OffscreenContext::make_current() {
    if (SDL_GL_MakeCurrent(window_, context_) != 0) {
        throw std::runtime_error(std::string("cannot make the offscreen context current: ") +
                                 SDL_GetError());
    }
}

gl::Resolver OffscreenContext::resolver() {
    return {[](void*, const char* name) { return SDL_GL_GetProcAddress(name); }, nullptr};
}

CurrentOffscreenContext::CurrentOffscreenContext() {
    context_.make_current();
    load_all_entry_points(OffscreenContext::resolver());
}

}  // namespace brelvik::offscreen
