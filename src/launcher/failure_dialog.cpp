// The failure dialog's words, and SDL's message box.
#include "launcher/failure_dialog.hpp"

#include <SDL.h>

namespace brelvik::launcher {

namespace {

// A shader's info log can run to thousands of lines; a dialog shows its start.
constexpr std::size_t longest_report = 3000;

}  // namespace

// True only for a nonzero status with fewer samples and without demo_only; failure_dialog then
// shows nothing.
bool plays_the_watch_instead(const FailureFacts& facts) {
    return facts.status != 0 && facts.fewer_samples && !facts.demo_only;
}

std::optional<FailureDialog> failure_dialog(const FailureFacts& facts) {
    if (!facts.from_menu || facts.status == 0 || plays_the_watch_instead(facts))
        return std::nullopt;
    FailureDialog dialog;
    dialog.message = facts.report;
    // The report is cut to its first 3000 bytes and marked; trailing line ends are then dropped so
    // that the box ends on text.
    if (dialog.message.size() > longest_report) {
        dialog.message.resize(longest_report);
        dialog.message += "\n[cut short here]";
    }
    while (!dialog.message.empty() && dialog.message.back() == '\n') dialog.message.pop_back();
    // A demo that wrote nothing still gets a message, such as 'The demo ended with status 1.'
    if (dialog.message.empty()) {
        dialog.message = "The demo ended with status " + std::to_string(facts.status) + ".";
    }
    // Fewer samples reach this point only with demo_only set, and only the package's dialog offers
    // the watch mode.
    if (facts.fewer_samples && facts.origin == Origin::package) {
        dialog.message +=
            "\n\nThis display offers fewer than 16 samples per pixel. brelvik-preview --watch "
            "shows the same picture live, fullscreen, at the samples the display offers.";
        dialog.offers_watch = true;
    }
    return dialog;
}

bool ask_in_dialog(const FailureDialog& dialog) {
    // The enumerators are the buttons' ids, which SDL writes back into chosen.
    enum Choice { close = 0, watch = 1 };
    const SDL_MessageBoxButtonData with_watch[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, watch, "Watch with brelvik-preview"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, close, "Close"},
    };
    // With only one button, that button answers both Return and Escape.
    const SDL_MessageBoxButtonData alone[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, close,
         "Close"},
    };
    const SDL_MessageBoxData box{SDL_MESSAGEBOX_ERROR,
                                 nullptr,
                                 "Brelvik",
                                 dialog.message.c_str(),
                                 dialog.offers_watch ? 2 : 1,
                                 dialog.offers_watch ? with_watch : alone,
                                 nullptr};
    int chosen = close;
    if (SDL_ShowMessageBox(&box, &chosen) != 0) return false;
    return chosen == watch;
}

}  // namespace brelvik::launcher
