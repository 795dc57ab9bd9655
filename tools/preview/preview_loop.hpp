// The preview's main loop, over any platform that gives input, a clock, waiting and presentation.
#pragma once

#include <variant>

#include "preview/preview_session.hpp"

namespace brelvik::preview {

// Platform gives now(), pump(handler of PreviewInput), wait(duration, descriptor) that returns
// early on input or when the descriptor turns readable, set_title(text), present(picture, keys
// view, panels view), toggle_fullscreen() and toggle_keys(). Runs until a quit command.
template <typename Platform>
void run_preview(Platform& platform, PreviewSession& session) {
    bool must_present = true;
    for (;;) {
        bool quit = false;
        platform.pump([&](const PreviewInput& input) {
            const auto* command = std::get_if<PreviewCommand>(&input);
            if (command != nullptr && *command == PreviewCommand::quit) {
                quit = true;
            } else if (command != nullptr && *command == PreviewCommand::repaint) {
                must_present = true;

            } else if (command != nullptr && *command == PreviewCommand::toggle_fullscreen) {
                platform.toggle_fullscreen();
            } else if (command != nullptr && *command == PreviewCommand::toggle_keys) {
                platform.toggle_keys();
                must_present = true;
            } else {
                // A window back on screen, or of another size, shows its picture again, drawn or
                // not.
                if (command != nullptr &&
                    (*command == PreviewCommand::shown || *command == PreviewCommand::resized ||
                     *command == PreviewCommand::toggle_help ||
                     *command == PreviewCommand::toggle_figures))
                    must_present = true;
                session.apply(input);
            }
        });
        if (quit) return;
        // An edit refused, or keys newly chosen, show at once, without waiting for the pointer.
        if (session.take_redraw()) must_present = true;
        const auto now = platform.now();
        const bool drawn = session.update(now);
        if (drawn) must_present = true;
        platform.set_title(session.title());
        if (must_present) {
            if (drawn) session.drawing_issued();
            const auto drawing_done = platform.now();
            platform.present(session.picture(), session.keys_view(), session.panels_view());
            if (drawn) session.frame_presented(now, drawing_done, platform.now());
            must_present = false;
        } else {
            platform.wait(session.idle_wait(now), session.change_descriptor());
        }
    }
}

}  // namespace brelvik::preview
