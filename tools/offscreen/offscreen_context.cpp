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
    try {
        surface_.emplace("brelvik-offscreen", 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    } catch (const WindowContextError& error) {
        SDL_Quit();
        throw std::runtime_error(std::string(error.step == WindowContextError::Step::window
                                                 ? "cannot create an offscreen GL surface: "
                                                 : "cannot create an offscreen GL context: ") +
                                 error.what());
    }
}

OffscreenContext::~OffscreenContext() {
    surface_.reset();
    SDL_Quit();
}

void OffscreenContext::make_current() {
    std::string error;
    if (!surface_->make_current(error)) {
        throw std::runtime_error("cannot make the offscreen context current: " + error);
    }
}

gl::Resolver OffscreenContext::resolver() { return WindowContext::resolver(); }

CurrentOffscreenContext::CurrentOffscreenContext() {
    context_.make_current();
    load_all_entry_points(OffscreenContext::resolver());
}

}  // namespace brelvik::offscreen
