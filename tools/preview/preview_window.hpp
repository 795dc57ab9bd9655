// The preview's window: decorated, resizable, single-sampled, with its GL context.
#pragma once

#include <SDL.h>

#include <chrono>
#include <string>

#include "event_loop.hpp"
#include "gl_functions.hpp"
#include "preview_command.hpp"
#include "preview_keys.hpp"
#include "render_target.hpp"
#include "window_context.hpp"

namespace brelvik::preview {

class PreviewWindow {
public:
    // A client area of width by height, on the loop's display. Throws std::runtime_error with
    // SDL's reason on failure, leaving nothing behind.
    PreviewWindow(EventLoop& loop, int width, int height);
    PreviewWindow(const PreviewWindow&) = delete;
    PreviewWindow& operator=(const PreviewWindow&) = delete;

    gl::Resolver resolver() const;
    std::chrono::steady_clock::time_point now() const { return std::chrono::steady_clock::now(); }

    // Calls handler with the command of each pending key press and window event, in order; never
    // waits.
    template <typename Handler>
    void pump(Handler&& handler) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (const auto command = command_for(event)) handler(*command);
        }
    }
    // Waits at most this long for an event to arrive, leaving it for pump; a part of a
    // millisecond counts as a whole one, so a short wait is never a busy loop.
    void wait(std::chrono::steady_clock::duration limit);
    void set_title(const std::string& title);
    // The picture scaled into the window with its shape kept, then shown.
    void present(const offscreen::RenderTarget& picture);

    static std::optional<PreviewCommand> command_for(const SDL_Event& event);

private:
    WindowContext surface_;
    std::string title_;
};

}  // namespace brelvik::preview
