// The offscreen context: a tiny hidden pbuffer surface, since all drawing goes to framebuffers.
#include "offscreen/offscreen_context.hpp"

#include <string>

#include "gl/player_functions.hpp"

namespace brelvik::offscreen {

OffscreenContext::OffscreenContext() {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    // Nothing here pumps SDL's events, so SIGINT and SIGTERM must not become SDL's quit event: the
    // program that uses the context handles them (or dies of them) itself.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        throw FatalError(std::string("cannot start SDL's offscreen driver: ") + SDL_GetError());
    }
    try {
        surface_.emplace("brelvik-offscreen", 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN,
                         sdl::plain_pixel_format);
    } catch (...) {
        SDL_Quit();
        throw;
    }
}

OffscreenContext::~OffscreenContext() {
    surface_.reset();
    SDL_Quit();
}

CurrentOffscreenContext::CurrentOffscreenContext() {
    context_.make_current();
    gl::load_player_tables(sdl::gl_resolver());
}

}  // namespace brelvik::offscreen
