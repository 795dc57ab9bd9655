// SDL's GL attributes from a pixel format.
#include "sdl/pixel_format.hpp"

#include <SDL.h>

namespace brelvik::sdl {

void request_pixel_format(const PixelFormat& format) {
    // Reset first so that nothing set for an earlier window carries over, such as a probe's sample
    // count or the accelerated flag, which is set only when asked for; without it a plain format
    // requested after the demo's would still ask for 16 samples and an accelerated visual.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, format.colour_bits);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, format.colour_bits);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, format.colour_bits);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, format.alpha_bits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, format.depth_bits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, format.stencil_bits);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_STEREO, 0);
    // The multisample buffer follows the count: 0 samples asks for none, while the demo's 16 asks
    // for one buffer of 16 samples.
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, format.samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, format.samples);
    // SDL's default (-1) takes any visual; 1 asks for the accelerated one only.
    if (format.accelerated) SDL_GL_SetAttribute(SDL_GL_ACCELERATED_VISUAL, 1);
    SDL_GL_SetAttribute(SDL_GL_FRAMEBUFFER_SRGB_CAPABLE, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, 0);
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
}

}  // namespace brelvik::sdl
