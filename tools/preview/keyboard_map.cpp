// The preview's keyboard map, key by key.
#include "preview/keyboard_map.hpp"

namespace brelvik::preview {

// Keys are matched by SDL keycode, so letters follow the keyboard layout; where a case ignores the
// modifiers, e.g. Ctrl+S, it still gives its command.
std::optional<PreviewCommand> keyboard_command(SDL_Keycode key, Uint16 modifiers) {
    // KMOD_SHIFT and KMOD_CTRL cover the left and the right keys, so either side counts.
    const bool shift = (modifiers & KMOD_SHIFT) != 0;
    const bool control = (modifiers & KMOD_CTRL) != 0;
    switch (key) {
        case SDLK_SPACE:
            return PreviewCommand::toggle_playing;
        case SDLK_LEFT:
            // With Ctrl, the keys chosen on the overlay move instead of the time.
            if (control) return shift ? PreviewCommand::keys_beat_back : PreviewCommand::keys_back;
            return shift ? PreviewCommand::back_frame : PreviewCommand::back_second;
        case SDLK_RIGHT:
            if (control) return shift ? PreviewCommand::keys_beat_on : PreviewCommand::keys_on;
            return shift ? PreviewCommand::forward_frame : PreviewCommand::forward_second;
        case SDLK_HOME:
            return PreviewCommand::to_start;
        case SDLK_1:
            return PreviewCommand::to_balls;
        case SDLK_2:
            return PreviewCommand::to_fractals;
        case SDLK_UP:
            return PreviewCommand::faster;
        case SDLK_DOWN:
            return PreviewCommand::slower;
        case SDLK_s:
            return PreviewCommand::save_still;
        case SDLK_c:
            // Without Ctrl, C, X and V give nothing, so typing those letters does not touch the
            // keys.
            if (!control) return std::nullopt;
            return PreviewCommand::copy_keys;
        case SDLK_x:
            if (!control) return std::nullopt;
            return PreviewCommand::cut_keys;
        case SDLK_v:
            if (!control) return std::nullopt;
            return PreviewCommand::paste_keys;
        case SDLK_LEFTBRACKET:
            return PreviewCommand::loop_start;
        case SDLK_RIGHTBRACKET:
            return PreviewCommand::loop_end;
        case SDLK_BACKSLASH:
            return PreviewCommand::clear_loop;
        case SDLK_r:
            return PreviewCommand::record_take;
        case SDLK_f:
        case SDLK_F11:
            return PreviewCommand::toggle_fullscreen;
        case SDLK_k:
            return PreviewCommand::toggle_keys;
        case SDLK_F1:
        // SDLK_QUESTION is for keyboards that report "?" as its own key.
        case SDLK_QUESTION:
            return PreviewCommand::toggle_help;
        case SDLK_SLASH:
            // "?" where it is Shift and "/".
            if (!shift) return std::nullopt;
            return PreviewCommand::toggle_help;
        case SDLK_h:
            return PreviewCommand::toggle_figures;
        case SDLK_DELETE:
            return PreviewCommand::delete_key;
        case SDLK_z:
            if (!control) return std::nullopt;
            // Ctrl+Z undoes, Ctrl+Shift+Z redoes, and Z alone gives nothing.
            return shift ? PreviewCommand::redo : PreviewCommand::undo;
        case SDLK_ESCAPE:
        case SDLK_q:
            // Escape and Q both quit, with or without modifiers.
            return PreviewCommand::quit;
        default:
            return std::nullopt;
    }
}

}  // namespace brelvik::preview
