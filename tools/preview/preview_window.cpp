// The preview's window over SDL.
#include "preview_window.hpp"

#include <stdexcept>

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

PreviewWindow::PreviewWindow(EventLoop&, int width, int height)
    : surface_(create_window_context(width, height)) {
    std::string error;
    if (!surface_.make_current(error)) {
        throw std::runtime_error("cannot make the OpenGL context current: " + error);
    }
    // Paced by the display where it can be; a display without swap control runs unpaced.
    SDL_GL_SetSwapInterval(1);
}

gl::Resolver PreviewWindow::resolver() const { return WindowContext::resolver(); }

void PreviewWindow::wait(std::chrono::steady_clock::duration limit) {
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
    const PixelRectangle fitted =
        fit_keeping_aspect(picture.width(), picture.height(), width, height);
    picture.show_in_window(fitted.x, fitted.y, fitted.width, fitted.height, width, height);
    surface_.present();
}

std::optional<PreviewCommand> PreviewWindow::command_for(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            return PreviewCommand::quit;
        case SDL_KEYDOWN:
            return command_for_key(event.key.keysym.sym, event.key.keysym.mod);
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) return PreviewCommand::quit;
            switch (event.window.event) {
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    return PreviewCommand::repaint;
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    return PreviewCommand::hidden;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    return PreviewCommand::shown;
                default:
                    return std::nullopt;
            }
        default:
            return std::nullopt;
    }
}

}  // namespace brelvik::preview
