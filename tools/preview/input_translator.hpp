// SDL's events as the preview's inputs: keys, window events, the wheel, and drags across the
// picture, apart from any window.
#pragma once

#include <SDL.h>

#include <optional>

#include "gl_toolkit/letterbox.hpp"
#include "preview/preview_command.hpp"

namespace brelvik::preview {

class InputTranslator {
public:
    // For the watch mode, only quitting and the window's own events mean anything.
    explicit InputTranslator(bool watch = false) : watch_(watch) {}

    // The input an event makes, with the picture's rectangle in the same coordinates as the
    // pointer's; nothing for an event that means nothing here. A press of the left button starts
    // nothing by itself: only moving with it held scrubs, so a click does nothing.
    std::optional<PreviewInput> translate(const SDL_Event& event,
                                          const gl_toolkit::PixelRectangle& picture);
    // Delete, copy, cut, paste, the keys' moves, undo and redo act on the keys overlay's edits,
    // and only while it is shown.
    void set_keys_shown(bool shown) { keys_shown_ = shown; }

private:
    std::optional<PreviewInput> translate_any(const SDL_Event& event,
                                              const gl_toolkit::PixelRectangle& picture);

    bool watch_;
    bool keys_shown_ = false;
    bool pressed_ = false;
    bool dragging_ = false;
    int press_x_ = 0;
};

// A pointer this far from where the button went down is dragging, not clicking.
inline constexpr int drag_threshold = 3;

}  // namespace brelvik::preview
