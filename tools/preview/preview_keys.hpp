// The preview's keys.
#pragma once

#include <SDL.h>

#include <optional>

#include "preview/preview_command.hpp"

namespace brelvik::preview {

// The command of a key pressed with these modifiers; nothing for a key without one.
std::optional<PreviewCommand> command_for_key(SDL_Keycode key, Uint16 modifiers);

}  // namespace brelvik::preview
