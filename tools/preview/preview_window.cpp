// The preview's window over SDL.
#include "preview_window.hpp"

#include <stdexcept>

#include "frame_size.hpp"
#include "letterbox.hpp"

namespace brelvik::preview {

namespace {

constexpr Uint32 window_flags =
    SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI;

WindowContext create_window_context(int width, int height) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The offscreen picture carries the samples; the window only shows it, on any display.
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
    try {
        return WindowContext("Brelvik preview", width, height, window_flags);
    } catch (const WindowContextError& error) {
        throw std::runtime_error(std::string(error.step == WindowContextError::Step::window
                                                 ? "cannot create the preview window: "
                                                 : "cannot create the OpenGL context: ") +
                                 error.what());
    }
}

}  // namespace

PreviewWindow::PreviewWindow(EventLoop&, int width, int height, bool fullscreen, bool viewer)
    : surface_(create_window_context(width, height)), translator_(viewer) {
    std::string error;
    if (!surface_.make_current(error)) {
        throw std::runtime_error("cannot make the OpenGL context current: " + error);
    }
    // Paced by the display where it can be; a display without swap control runs unpaced.
    SDL_GL_SetSwapInterval(1);
    if (fullscreen || viewer) toggle_fullscreen();
    if (viewer) SDL_ShowCursor(SDL_DISABLE);
}

void PreviewWindow::toggle_fullscreen() {
    const bool fullscreen = (SDL_GetWindowFlags(surface_.window()) &
                             SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
    // SDL keeps the windowed size and position and gives them back on the way out.
    SDL_SetWindowFullscreen(surface_.window(), fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

PixelRectangle PreviewWindow::picture_in_window() const {
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(surface_.window(), &width, &height);
    return fit_keeping_aspect(picture_width_ > 0 ? picture_width_ : frame_width,
                              picture_height_ > 0 ? picture_height_ : frame_height, width, height);
}

gl::Resolver PreviewWindow::resolver() const { return WindowContext::resolver(); }

void PreviewWindow::wait(std::chrono::steady_clock::duration limit, int descriptor) {
    if (!waker_ || waker_->descriptor() != descriptor) {
        waker_.reset();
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

void PreviewWindow::present(const offscreen::RenderTarget& picture) {
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(surface_.window(), &width, &height);
    picture_width_ = picture.width();
    picture_height_ = picture.height();
    const PixelRectangle fitted =
        fit_keeping_aspect(picture.width(), picture.height(), width, height);
    picture.show_in_window(fitted.x, fitted.y, fitted.width, fitted.height, width, height);
    surface_.present();
}

}  // namespace brelvik::preview
