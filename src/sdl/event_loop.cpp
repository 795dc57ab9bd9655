// The SDL video subsystem as the demo's event loop.
#include "sdl/event_loop.hpp"

#include <string>
#include <string_view>

#include "diagnostics/fatal_error.hpp"

namespace brelvik::sdl {

EventLoop::EventLoop() {
    // Ask for physical pixels where the platform scales for DPI, so monitor rectangles are exact.
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_SCALING, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        throw FatalError(std::string("cannot start the window system: ") + SDL_GetError());
    }
    // Without a display SDL falls back to drivers that have no screen; a demo has nothing to show
    // there, so this is said plainly instead of failing later on a pixel format.
    const std::string_view driver = SDL_GetCurrentVideoDriver();
    if (driver == "offscreen" || driver == "dummy") {
        SDL_Quit();
        throw FatalError(
            "cannot start the window system: no display is available (SDL found only its " +
            std::string(driver) + " video driver)");
    }
}

EventLoop::~EventLoop() { SDL_Quit(); }

namespace {

MonitorRect display_rectangle(int display) {
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(display, &bounds) != 0) {
        throw FatalError(std::string("cannot read a monitor's rectangle: ") + SDL_GetError());
    }
    return {bounds.x, bounds.y, bounds.w, bounds.h};
}

}  // namespace

MonitorRect EventLoop::primary_monitor() const {
    const int count = SDL_GetNumVideoDisplays();
    if (count < 1) {
        throw FatalError(std::string("cannot list the monitors: ") + SDL_GetError());
    }
    for (int display = 0; display < count; ++display) {
        const MonitorRect monitor = display_rectangle(display);
        if (monitor.x <= 0 && monitor.y <= 0 && monitor.x + monitor.width > 0 &&
            monitor.y + monitor.height > 0) {
            return monitor;
        }
    }
    // No display holds the origin (an unusual desktop layout): the first one is the primary there.
    return display_rectangle(0);
}

int EventLoop::display_of(const MonitorRect& monitor) {
    const int count = SDL_GetNumVideoDisplays();
    for (int display = 0; display < count; ++display) {
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(display, &bounds) == 0 &&
            MonitorRect{bounds.x, bounds.y, bounds.w, bounds.h} == monitor) {
            return display;
        }
    }
    return -1;
}

void EventLoop::wait_for_event(std::chrono::steady_clock::duration limit) {
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(limit).count();
    if (ms > 0) SDL_WaitEventTimeout(nullptr, static_cast<int>(ms));
}

WindowEvent EventLoop::classify(const SDL_Event& event) {
    if (event.type == SDL_QUIT) return WindowEvent::close_request;
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) {
        return WindowEvent::close_request;
    }
    if (event.type == SDL_KEYDOWN &&
        (event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_q)) {
        return WindowEvent::end_key;
    }
    return WindowEvent::other;
}

}  // namespace brelvik::sdl
