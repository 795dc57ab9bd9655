// The preview's keyboard map: which command each key on the keyboard gives.
#pragma once

#include <SDL.h>

#include <optional>

#include "preview/preview_command.hpp"

namespace brelvik::preview {

// The command of a key pressed with these modifiers; nothing for a key without one.
std::optional<PreviewCommand> keyboard_command(SDL_Keycode key, Uint16 modifiers);

}  // namespace brelvik::preview
