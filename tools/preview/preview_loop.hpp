// The preview's frame step, over any platform that gives input, a clock, waiting and presentation,
// and the SDL layer's loop that drives it.
#pragma once

#include <variant>

#include "platform/frame_step.hpp"
#include "preview/preview_session.hpp"
#include "sdl/event_loop.hpp"

namespace brelvik::preview {

// One pass of the preview: the pending input, the session's update, and the picture presented
// when it was drawn anew or must be shown again; otherwise the frame is next due when the
// session's idle wait ends, or sooner when its descriptor turns readable. The platform gives
// now(), pump(handler of PreviewInput), wait(duration, descriptor) that returns early on input or
// when the descriptor turns readable, set_title(text), present(picture, keys view, panels view),
// toggle_fullscreen() and toggle_keys(). The run is over at a quit command.
class PreviewStep {
public:
    explicit PreviewStep(PreviewSession& session) : session_(session) {}

    template <typename Platform>
    FrameOutcome frame(Platform& platform) {
        bool quit = false;
        platform.pump([&](const PreviewInput& input) {
            const auto* command = std::get_if<PreviewCommand>(&input);
            if (command != nullptr && *command == PreviewCommand::quit) {
                quit = true;
            } else if (command != nullptr && *command == PreviewCommand::repaint) {
                must_present_ = true;

            } else if (command != nullptr && *command == PreviewCommand::toggle_fullscreen) {
                platform.toggle_fullscreen();
            } else if (command != nullptr && *command == PreviewCommand::toggle_keys) {
                platform.toggle_keys();
                must_present_ = true;
            } else {
                // A window back on screen, or of another size, shows its picture again, drawn or
                // not.
                if (command != nullptr &&
                    (*command == PreviewCommand::shown || *command == PreviewCommand::resized ||
                     *command == PreviewCommand::toggle_help ||
                     *command == PreviewCommand::toggle_figures))
                    must_present_ = true;
                session_.apply(input);
            }
        });
        if (quit) return {.goes_on = false};
        // An edit refused, or keys newly chosen, show at once, without waiting for the pointer.
        if (session_.take_redraw()) must_present_ = true;
        const auto now = platform.now();
        const bool drawn = session_.update(now);
        if (drawn) must_present_ = true;
        platform.set_title(session_.title());
        if (!must_present_) {
            return {.next_due = now + session_.idle_wait(now),
                    .wake_descriptor = session_.change_descriptor()};
        }
        if (drawn) session_.drawing_issued();
        const auto drawing_done = platform.now();
        platform.present(session_.picture(), session_.keys_view(), session_.panels_view());
        if (drawn) session_.frame_presented(now, drawing_done, platform.now());
        must_present_ = false;
        return {};
    }

private:
    PreviewSession& session_;
    bool must_present_ = true;
};

// Plays the session until a quit command, by the SDL layer's loop.
template <typename Platform>
void run_preview(Platform& platform, PreviewSession& session) {
    PreviewStep step(session);
    sdl::EventLoop::run(platform, step);
}

}  // namespace brelvik::preview
