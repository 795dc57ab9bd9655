// The preview's window over SDL.
#include "preview/preview_window.hpp"

#include <iostream>

#include "frame_size.hpp"
#include "gl_toolkit/letterbox.hpp"
#include "timeline.hpp"

namespace brelvik::preview {

PreviewWindow::PreviewWindow(sdl::EventLoop&, int width, int height, bool fullscreen)
    : surface_("Brelvik preview", width, height, sdl::shown_window_flags, sdl::plain_pixel_format),
      translator_() {
    surface_.make_current();
    surface_.pace_by_display();
    // Starts windowed, then switches through toggle_fullscreen, which finds the desktop-fullscreen
    // flag unset and so turns it on.
    if (fullscreen) toggle_fullscreen();
}

DrawingSize PreviewWindow::drawable_size() const {
    DrawingSize size{0, 0};
    // In pixels, which on a high-DPI display can exceed the window size in screen coordinates that
    // picture_in_window uses.
    SDL_GL_GetDrawableSize(surface_.window(), &size.width, &size.height);
    return size;
}

void PreviewWindow::toggle_fullscreen() {
    // SDL_WINDOW_FULLSCREEN_DESKTOP includes the SDL_WINDOW_FULLSCREEN bit, so the whole mask is
    // compared: an exclusive fullscreen window does not match and is switched to the desktop kind.
    const bool fullscreen = (SDL_GetWindowFlags(surface_.window()) &
                             SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
    // SDL keeps the windowed size and position and gives them back on the way out.
    SDL_SetWindowFullscreen(surface_.window(), fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void PreviewWindow::toggle_keys() {
    // Hiding keeps the overlay for the next show; overlay_ is set whenever keys_shown_ is true,
    // since that flag is raised only after the overlay exists.
    if (keys_shown_) {
        keys_shown_ = false;
        translator_.set_keys_shown(false);
        overlay_->hidden();
        return;
    }
    if (!overlay_) {
        try {
            overlay_ = std::make_unique<KeysOverlay>(surface_.window());
        } catch (const std::exception& error) {
            std::cerr << "brelvik-preview: " << error.what() << std::endl;
            // keys_shown_ stays false, so the next toggle tries to make the overlay again.
            return;
        }
    }
    keys_shown_ = true;
    translator_.set_keys_shown(true);
}

gl_toolkit::PixelRectangle PreviewWindow::picture_in_window() const {
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(surface_.window(), &width, &height);
    // Window coordinates, to match the pointer's events; until a picture has been presented, the
    // frame size gives the shape.
    return gl_toolkit::fit_keeping_aspect(picture_width_ > 0 ? picture_width_ : frame_width,
                                          picture_height_ > 0 ? picture_height_ : frame_height,
                                          width, height);
}

gl::Resolver PreviewWindow::resolver() const { return sdl::gl_resolver(); }

double PreviewWindow::display_interval_ms() const {
    SDL_DisplayMode mode{};
    // A 60 Hz display gives 16.67 ms and a 144 Hz one 6.94 ms; a failed query or a rate reported
    // as 0 falls back to the assumed interval.
    if (SDL_GetWindowDisplayMode(surface_.window(), &mode) != 0 || mode.refresh_rate <= 0)
        return assumed_display_interval_ms;
    return 1000.0 / mode.refresh_rate;
}

void PreviewWindow::wait(std::chrono::steady_clock::duration limit, int descriptor) {
    // The session's descriptor is the same for its whole life.
    if (!waker_) {
        // Made on the first call; later calls only rearm it.
        waker_ = std::make_unique<ChangeWaker>(descriptor);
    } else {
        waker_->rearm();
    }
    // Rounded up, so 0.3 ms waits 1 ms; a limit of zero or less skips the wait. Passing nullptr
    // leaves the event queued for pump.
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(limit).count();
    if (ms > 0) SDL_WaitEventTimeout(nullptr, static_cast<int>(ms));
}

void PreviewWindow::set_title(const std::string& title) {
    // An unchanged title is not sent to SDL again, so calling this every frame costs only a
    // comparison.
    if (title == title_) return;
    title_ = title;
    SDL_SetWindowTitle(surface_.window(), title_.c_str());
}

void PreviewWindow::present(const gl_toolkit::RenderTarget& picture, const KeysView& keys,
                            const PanelsView& panels) {
    const DrawingSize window = drawable_size();
    // Kept so that picture_in_window maps the pointer onto the picture last presented.
    picture_width_ = picture.width();
    picture_height_ = picture.height();
    // Asked at the first frame: the GL tables are loaded after the window is made.
    if (!window_has_one_sample_)
        window_has_one_sample_ = gl_toolkit::default_framebuffer_has_one_sample();
    picture.present_letterboxed({window, *window_has_one_sample_});
    if (keys_shown_) overlay_->draw(keys);
    // Made on the first frame that has panels to draw; a failure is said once and never retried,
    // and the preview goes on without panels.
    if (panels.any() && !panels_ && !panels_failed_) {
        try {
            panels_ = std::make_unique<WindowPanels>();
        } catch (const std::exception& error) {
            panels_failed_ = true;
            std::cerr << "brelvik-preview: " << error.what() << std::endl;
        }
    }
    if (panels.any() && panels_) panels_->draw(panels, window.width, window.height);
    picture.bind_for_drawing(picture.drawn());
    surface_.present();
}

}  // namespace brelvik::preview
