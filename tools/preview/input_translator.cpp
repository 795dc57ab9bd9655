// The translation of SDL's events.
#include "preview/input_translator.hpp"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "preview/keyboard_map.hpp"

namespace brelvik::preview {

namespace {

// Maps the pointer's x to 0 at the picture's left pixel and 1 at its rightmost, clamped outside
// it; e.g. a picture at x 100 and 201 wide puts x 200 at 100 / 200 = 0.5. A width of 0 or 1 gives
// 0 rather than divide by zero.
double fraction_across(int x, const gl_toolkit::PixelRectangle& picture) {
    if (picture.width <= 1) return 0.0;
    return std::clamp(static_cast<double>(x - picture.x) / (picture.width - 1), 0.0, 1.0);
}

// Minimising and hiding both mean hidden; restoring, showing and maximising all mean shown; any
// other window event means nothing.
std::optional<PreviewInput> window_input(const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_CLOSE:
            return PreviewCommand::quit;
        case SDL_WINDOWEVENT_EXPOSED:
            return PreviewCommand::repaint;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            return PreviewCommand::resized;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            return PreviewCommand::hidden;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_MAXIMIZED:
            return PreviewCommand::shown;
        default:
            return std::nullopt;
    }
}

bool is_keys_edit(PreviewCommand command) {
    switch (command) {
        case PreviewCommand::delete_key:
        case PreviewCommand::copy_keys:
        case PreviewCommand::cut_keys:
        case PreviewCommand::paste_keys:
        case PreviewCommand::keys_back:
        case PreviewCommand::keys_on:
        case PreviewCommand::keys_beat_back:
        case PreviewCommand::keys_beat_on:
        case PreviewCommand::undo:
        case PreviewCommand::redo:
            return true;
        default:
            return false;
    }
}

}  // namespace

// Filters what translate_any makes: a keys edit is dropped while the overlay is hidden, and the
// watch mode then keeps only the window's commands and quit.
std::optional<PreviewInput> InputTranslator::translate(const SDL_Event& event,
                                                       const gl_toolkit::PixelRectangle& picture) {
    std::optional<PreviewInput> input = translate_any(event, picture);
    if (!input) return input;
    const auto* command = std::get_if<PreviewCommand>(&*input);
    const bool edits_keys = command != nullptr && is_keys_edit(*command);
    // Checked before the watch mode, so a hidden overlay drops keys edits in either mode.
    if (edits_keys && !keys_shown_) return std::nullopt;
    if (!watch_) return input;
    // Scrub and ScrubEnd are not commands, so the watch mode drops every drag here.
    if (command == nullptr) return std::nullopt;
    switch (*command) {
        case PreviewCommand::quit:
        case PreviewCommand::repaint:
        case PreviewCommand::resized:
        case PreviewCommand::hidden:
        case PreviewCommand::shown:
            return input;
        default:
            return std::nullopt;
    }
}

std::optional<PreviewInput> InputTranslator::translate_any(
    const SDL_Event& event, const gl_toolkit::PixelRectangle& picture) {
    // The pointer's press and drag state changes here even when translate later drops the result,
    // so a drag stays consistent across the filter.
    switch (event.type) {
        case SDL_QUIT:
            return PreviewCommand::quit;
        case SDL_KEYDOWN:
            if (auto command = keyboard_command(event.key.keysym.sym, event.key.keysym.mod))
                return *command;
            return std::nullopt;
        case SDL_WINDOWEVENT:
            return window_input(event.window);
        case SDL_MOUSEBUTTONDOWN:
            // Only the left button starts a press; it records where it went down and forgets any
            // earlier drag.
            if (event.button.button == SDL_BUTTON_LEFT) {
                pressed_ = true;
                dragging_ = false;
                press_x_ = event.button.x;
            }
            return std::nullopt;
        case SDL_MOUSEMOTION:
            // Motion with no press seen, or with the left button no longer held, scrubs nothing.
            if (!pressed_ || (event.motion.state & SDL_BUTTON_LMASK) == 0) return std::nullopt;
            // With the press at x 100, motion to 102 is still a click and 103 starts the drag;
            // once dragging, every motion scrubs, even back near the press.
            if (!dragging_ && std::abs(event.motion.x - press_x_) < drag_threshold)
                return std::nullopt;
            dragging_ = true;
            return Scrub{fraction_across(event.motion.x, picture)};
        case SDL_MOUSEBUTTONUP:
            if (event.button.button != SDL_BUTTON_LEFT) return std::nullopt;
            pressed_ = false;
            // Clears the drag and tells whether there was one: a press and release with no drag
            // gives nothing.
            if (!std::exchange(dragging_, false)) return std::nullopt;
            return ScrubEnd{};
        case SDL_MOUSEWHEEL: {
            int steps = event.wheel.y;
            // A flipped wheel reports its direction reversed, so it is negated. Only the sign
            // counts: a wheel step of 3 still moves one frame.
            if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) steps = -steps;
            if (steps > 0) return PreviewCommand::forward_frame;
            if (steps < 0) return PreviewCommand::back_frame;
            return std::nullopt;
        }
        default:
            return std::nullopt;
    }
}

}  // namespace brelvik::preview
