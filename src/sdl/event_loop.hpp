// The window shell's event loop: owns the video subsystem and hands pending events to the timeline.
#pragma once

#include <SDL.h>

#include <chrono>

#include "platform/frame_platform.hpp"
#include "platform/frame_step.hpp"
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

    // The SDL layer's one loop: step.frame(platform) until the run is over. Between two frames,
    // until the next is due, it waits for an event, with the platform's own wait where it has one,
    // which also ends at the step's descriptor; the step itself never waits.
    template <typename Platform, FrameStep<Platform> Step>
    static void run(Platform& platform, Step& step) {
        for (;;) {
            const FrameOutcome outcome = step.frame(platform);
            if (!outcome.goes_on) return;
            if (!outcome.next_due) continue;
            const auto limit = *outcome.next_due - platform.now();
            if constexpr (requires { platform.wait(limit, outcome.wake_descriptor); }) {
                platform.wait(limit, outcome.wake_descriptor);
            } else {
                wait_for_event(limit);
            }
        }
    }

    // Waits at most this long for an event to arrive, leaving it for the pump; a part of a
    // millisecond counts as a whole one, so a short wait is never a busy loop.
    static void wait_for_event(std::chrono::steady_clock::duration limit);

    // The window's close request and the quit that SDL makes of SIGINT and SIGTERM both end the
    // demo the same way; Escape and Q are the watch mode's end keys; everything else is other.
    static WindowEvent classify(const SDL_Event& event);
};

}  // namespace brelvik::sdl
