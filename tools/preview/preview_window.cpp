// The preview's window over SDL.
#include "preview_window.hpp"

#include <stdexcept>

#include "letterbox.hpp"

namespace brelvik::preview {

namespace {

// Where SDL fails, it owns the cleanup of what it made so far.
[[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error(what + ": " + SDL_GetError());
}

}  // namespace

PreviewWindow::PreviewWindow(EventLoop&, int width, int height) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The offscreen picture carries the samples; the window only shows it, on any display.
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
    window_ = SDL_CreateWindow(
        "Brelvik preview", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
        SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window_ == nullptr) fail("cannot create the preview window");
    context_ = SDL_GL_CreateContext(window_);
    if (context_ == nullptr) {
        SDL_DestroyWindow(window_);
        fail("cannot create the OpenGL context");
    }
    if (SDL_GL_MakeCurrent(window_, context_) != 0) {
        SDL_GL_DeleteContext(context_);
        SDL_DestroyWindow(window_);
        fail("cannot make the OpenGL context current");
    }
    // Paced by the display where it can be; a display without swap control runs unpaced.
    SDL_GL_SetSwapInterval(1);
}

PreviewWindow::~PreviewWindow() {
    SDL_GL_DeleteContext(context_);
    SDL_DestroyWindow(window_);
}

gl::Resolver PreviewWindow::resolver() const {
    return {[](void*, const char* name) { return SDL_GL_GetProcAddress(name); }, nullptr};
}

void PreviewWindow::wait(std::chrono::steady_clock::duration limit) {
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(limit).count();
    if (ms > 0) SDL_WaitEventTimeout(nullptr, static_cast<int>(ms));
}

void PreviewWindow::set_title(const std::string& title) {
    if (title == title_) return;
    title_ = title;
    SDL_SetWindowTitle(window_, title_.c_str());
}

void PreviewWindow::present(const offscreen::RenderTarget& picture) {
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(window_, &width, &height);
    const PixelRectangle fitted =
        fit_keeping_aspect(picture.width(), picture.height(), width, height);
    picture.show_in_window(fitted.x, fitted.y, fitted.width, fitted.height, width, height);
    SDL_GL_SwapWindow(window_);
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
