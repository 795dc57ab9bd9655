// The window shell's event loop: owns the video subsystem and hands pending events to the timeline.
#pragma once

#include <SDL.h>

#include "window_event.hpp"

namespace brelvik::sdl {

// A monitor's full rectangle in desktop coordinates, physical pixels.
struct MonitorRect {
    int display = 0;  // the shell's index of the monitor
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

class EventLoop {
public:
    EventLoop();
    ~EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    // The monitor whose rectangle holds the desktop origin.
    MonitorRect primary_monitor() const;

    // Calls handler once for each pending event, in order of arrival, and returns as soon as none
    // is pending: it never waits.
    template <typename Handler>
    void pump(Handler&& handler) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) handler(classify(event));
    }

    // The window's close request and the quit that SDL makes of SIGINT and SIGTERM both end the
    // demo the same way; everything else is ignored.
    static WindowEvent classify(const SDL_Event& event);
};

}  // namespace brelvik::sdl
