// Probe windows at falling sample counts.
#include "sdl/sample_probe.hpp"

#include <SDL.h>

#include "sdl/gl_window.hpp"
#include "sdl/pixel_format.hpp"

namespace brelvik::sdl {

namespace {

bool window_can_be_made(int samples) {
    // Only the sample count differs from the demo's format, so a failed probe points at the
    // samples and not at another requirement.
    PixelFormat probe_format = demo_pixel_format;
    probe_format.samples = samples;
    request_pixel_format(probe_format);
    SDL_Window* probe =
        SDL_CreateWindow(window_title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 16, 16,
                         SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    // No context is made: whether SDL could create the window with these attributes is the whole
    // answer.
    if (probe == nullptr) return false;
    SDL_DestroyWindow(probe);
    return true;
}

}  // namespace

int largest_offered_samples(int most) {
    // Halves down to 2: a most of 8 tries 8, 4 and 2; a most of 6 tries 6 and 3, then stops before
    // 1.
    for (int samples = most; samples >= 2; samples /= 2) {
        if (window_can_be_made(samples)) return samples;
    }
    return window_can_be_made(0) ? 0 : -1;
}

}  // namespace brelvik::sdl
