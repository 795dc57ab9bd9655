// The preview's window: decorated, resizable, single-sampled, with its GL context.
#pragma once

#include <SDL.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "drawing_size.hpp"
#include "gl/gl_functions.hpp"
#include "gl_toolkit/render_target.hpp"
#include "preview/change_waker.hpp"
#include "preview/input_translator.hpp"
#include "preview/keys_overlay.hpp"
#include "preview/keys_view.hpp"
#include "preview/panels_view.hpp"
#include "preview/preview_command.hpp"
#include "preview/window_panels.hpp"
#include "sdl/event_loop.hpp"
#include "sdl/window_context.hpp"

namespace brelvik::preview {

class PreviewWindow {
public:
    // A client area of width by height, on the loop's display; fullscreen from the start when
    // asked. Throws a FatalError with SDL's reason on failure, leaving nothing behind.
    PreviewWindow(sdl::EventLoop& loop, int width, int height, bool fullscreen = false);
    PreviewWindow(const PreviewWindow&) = delete;
    PreviewWindow& operator=(const PreviewWindow&) = delete;

    gl::Resolver resolver() const;
    // A refresh of the window's display; 60 Hz where the display does not say.
    double display_interval_ms() const;
    std::chrono::steady_clock::time_point now() const { return std::chrono::steady_clock::now(); }

    // Calls handler with the input of each pending event, in order; never waits.
    // While the keys overlay is shown it has each event first: what it keeps asks for a repaint,
    // and what its last frame made of the pointer comes before the new events.
    template <typename Handler>
    void pump(Handler&& handler) {
        if (overlay_) {
            for (const PreviewInput& input : overlay_->take_inputs()) handler(input);
            if (keys_shown_ && overlay_->wants_frame()) handler(PreviewCommand::repaint);
        }
        SDL_Event event;
        const gl_toolkit::PixelRectangle picture = picture_in_window();
        while (SDL_PollEvent(&event)) {
            if (keys_shown_ && overlay_->take(event)) {
                handler(PreviewCommand::repaint);
                continue;
            }
            if (const auto input = translator_.translate(event, picture)) handler(*input);
        }
    }
    // Waits at most this long for an event to arrive, or for the descriptor to turn readable,
    // leaving both for their readers; a part of a millisecond counts as a whole one, so a short
    // wait is never a busy loop.
    void wait(std::chrono::steady_clock::duration limit, int descriptor);
    // Borderless fullscreen on the window's display, or back to the window at its earlier size.
    void toggle_fullscreen();
    // The keys overlay over the picture, or not; it is made when first shown. Where it cannot be
    // made, one line says why on errors and the preview goes on without it.
    void toggle_keys();
    bool keys_shown() const { return keys_shown_; }
    void set_title(const std::string& title);
    // The size of the window's default framebuffer.
    DrawingSize drawable_size() const;
    // The picture (the area last drawn) scaled into the window with its shape kept, the keys
    // overlay over it while shown, then shown. The overlay is never in the picture itself, from
    // which the stills are taken.
    // The panels go over both, made when first needed.
    void present(const gl_toolkit::RenderTarget& picture, const KeysView& keys,
                 const PanelsView& panels = {});

private:
    // Where the picture lies, in the coordinates of the pointer's events.
    gl_toolkit::PixelRectangle picture_in_window() const;

    sdl::WindowContext surface_;
    std::string title_;
    int picture_width_ = 0;
    int picture_height_ = 0;
    std::optional<bool> window_has_one_sample_;
    InputTranslator translator_;
    std::unique_ptr<ChangeWaker> waker_;
    // Released before the window's context, which it draws with.
    std::unique_ptr<KeysOverlay> overlay_;
    std::unique_ptr<WindowPanels> panels_;
    bool panels_failed_ = false;
    bool keys_shown_ = false;
};

}  // namespace brelvik::preview
