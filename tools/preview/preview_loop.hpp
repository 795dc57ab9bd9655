// The preview's main loop, over any platform that gives input, a clock, waiting and presentation.
#pragma once

#include "preview_session.hpp"

namespace brelvik::preview {

// Platform gives now(), pump(handler of PreviewCommand), wait(duration), set_title(text) and
// present(picture). Runs until a quit command.
template <typename Platform>
void run_preview(Platform& platform, PreviewSession& session) {
    bool must_present = true;
    for (;;) {
        bool quit = false;
        platform.pump([&](PreviewCommand command) {
            if (command == PreviewCommand::quit) {
                quit = true;
            } else if (command == PreviewCommand::repaint) {
                must_present = true;
            } else {
                // A window back on screen shows its picture again, drawn or not.
                if (command == PreviewCommand::shown) must_present = true;
                session.apply(command);
            }
        });
        if (quit) return;
        const auto now = platform.now();
        if (session.update(now)) must_present = true;
        platform.set_title(session.title());
        if (must_present) {
            platform.present(session.picture());
            must_present = false;
        } else {
            platform.wait(session.idle_wait(now));
        }
    }
}

}  // namespace brelvik::preview
