// SDL events made by hand, for the tests of what the preview makes of them.
#pragma once

#include <SDL.h>

namespace brelvik::testing {

inline SDL_Event key_press(SDL_Keycode which, Uint16 modifiers = KMOD_NONE) {
    SDL_Event made{};
    made.type = SDL_KEYDOWN;
    made.key.keysym.sym = which;
    made.key.keysym.mod = modifiers;
    return made;
}

inline SDL_Event window_event(Uint8 which) {
    SDL_Event made{};
    made.type = SDL_WINDOWEVENT;
    made.window.event = which;
    return made;
}

// SDL_MOUSEBUTTONDOWN or SDL_MOUSEBUTTONUP of the left button at x.
inline SDL_Event left_button(Uint32 type, int x) {
    SDL_Event made{};
    made.type = type;
    made.button.button = SDL_BUTTON_LEFT;
    made.button.x = x;
    return made;
}

inline SDL_Event pointer_motion(int x, bool left_held = true) {
    SDL_Event made{};
    made.type = SDL_MOUSEMOTION;
    made.motion.x = x;
    made.motion.state = left_held ? SDL_BUTTON_LMASK : 0;
    return made;
}

inline SDL_Event wheel_turn(int steps) {
    SDL_Event made{};
    made.type = SDL_MOUSEWHEEL;
    made.wheel.y = steps;
    return made;
}

}  // namespace brelvik::testing
