// The window shell's event loop: owns the video subsystem and hands pending events to the timeline.
#pragma once

#include <SDL.h>

#include "platform/monitor_rect.hpp"
#include "platform/window_event.hpp"

namespace brelvik::sdl {

class EventLoop {
public:
    EventLoop();
    ~EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    // The monitor whose rectangle holds the desktop origin.
    MonitorRect primary_monitor() const;
    // SDL's index of the display with that rectangle; -1 for none.
    static int display_of(const MonitorRect& monitor);

    // Calls handler once for each pending event, in order of arrival, and returns as soon as none
    // is pending: it never waits.
    template <typename Handler>
    void pump(Handler&& handler) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) handler(classify(event));
    }

    // The window's close request and the quit that SDL makes of SIGINT and SIGTERM both end the
    // demo the same way; Escape and Q are the watch mode's end keys; everything else is other.
    static WindowEvent classify(const SDL_Event& event);
};

}  // namespace brelvik::sdl
