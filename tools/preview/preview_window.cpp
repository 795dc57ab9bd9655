// The preview's window over SDL.
#include "preview/preview_window.hpp"

#include <iostream>

#include "frame_size.hpp"
#include "gl/player_functions.hpp"
#include "playback/letterbox.hpp"
#include "timeline.hpp"

namespace brelvik::preview {

PreviewWindow::PreviewWindow(sdl::EventLoop&, int width, int height, bool fullscreen, bool watch)
    : surface_("Brelvik preview", width, height, sdl::shown_window_flags, sdl::plain_pixel_format),
      translator_(watch) {
    surface_.make_current();
    surface_.pace_by_display();
    if (fullscreen || watch) toggle_fullscreen();
    if (watch) SDL_ShowCursor(SDL_DISABLE);
}

DrawingSize PreviewWindow::drawable_size() const {
    DrawingSize size{0, 0};
    SDL_GL_GetDrawableSize(surface_.window(), &size.width, &size.height);
    return size;
}

void PreviewWindow::toggle_fullscreen() {
    const bool fullscreen = (SDL_GetWindowFlags(surface_.window()) &
                             SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
    // SDL keeps the windowed size and position and gives them back on the way out.
    SDL_SetWindowFullscreen(surface_.window(), fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void PreviewWindow::toggle_keys() {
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
            return;
        }
    }
    keys_shown_ = true;
    translator_.set_keys_shown(true);
}

PixelRectangle PreviewWindow::picture_in_window() const {
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(surface_.window(), &width, &height);
    return fit_keeping_aspect(picture_width_ > 0 ? picture_width_ : frame_width,
                              picture_height_ > 0 ? picture_height_ : frame_height, width, height);
}

gl::Resolver PreviewWindow::resolver() const { return sdl::gl_resolver(); }

double PreviewWindow::display_interval_ms() const {
    SDL_DisplayMode mode{};
    if (SDL_GetWindowDisplayMode(surface_.window(), &mode) != 0 || mode.refresh_rate <= 0)
        return assumed_display_interval_ms;
    return 1000.0 / mode.refresh_rate;
}

void PreviewWindow::wait(std::chrono::steady_clock::duration limit, int descriptor) {
    // The session's descriptor is the same for its whole life.
    if (!waker_) {
        waker_ = std::make_unique<ChangeWaker>(descriptor);
    } else {
        waker_->rearm();
    }
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(limit).count();
    if (ms > 0) SDL_WaitEventTimeout(nullptr, static_cast<int>(ms));
}

void PreviewWindow::set_title(const std::string& title) {
    if (title == title_) return;
    title_ = title;
    SDL_SetWindowTitle(surface_.window(), title_.c_str());
}

void PreviewWindow::present(const offscreen::RenderTarget& picture, const KeysView& keys,
                            const PanelsView& panels) {
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(surface_.window(), &width, &height);
    picture_width_ = picture.width();
    picture_height_ = picture.height();
    const PixelRectangle fitted =
        fit_keeping_aspect(picture.width(), picture.height(), width, height);
    picture.bind_picture_for_reading();
    gl::player_api.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    if (fitted.x > 0 || fitted.y > 0 || fitted.width < width || fitted.height < height) {
        gl::api.glClear(GL_COLOR_BUFFER_BIT);
    }
    // A multisampled source can only be blitted at its own size, hence the target's downsample
    // first; the scaling itself filters.
    // A frame drawn at a smaller size fills the same rectangle, scaled up with the same filter.
    const DrawingSize drawn = picture.drawn();
    gl::player_api.glBlitFramebuffer(0, 0, drawn.width, drawn.height, fitted.x, fitted.y,
                                     fitted.x + fitted.width, fitted.y + fitted.height,
                                     GL_COLOR_BUFFER_BIT, GL_LINEAR);
    if (keys_shown_) overlay_->draw(keys);
    if (panels.any() && !panels_ && !panels_failed_) {
        try {
            panels_ = std::make_unique<WindowPanels>();
        } catch (const std::exception& error) {
            panels_failed_ = true;
            std::cerr << "brelvik-preview: " << error.what() << std::endl;
        }
    }
    if (panels.any() && panels_) panels_->draw(panels, width, height);
    picture.bind_for_drawing(drawn);
    surface_.present();
}

}  // namespace brelvik::preview
