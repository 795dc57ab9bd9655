// The window shell's event loop on Win32: the window class, the message pump and the console.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <chrono>
#include <deque>

#include "platform/frame_step.hpp"
#include "platform/monitor_rect.hpp"
#include "platform/window_event.hpp"

namespace brelvik::win32 {

class EventLoop {
public:
    // Makes the process aware of each monitor's scale factor, registers the window class and turns
    // Ctrl+C, Ctrl+Break and the closing of the console into close requests. Throws a FatalError.
    EventLoop();
    ~EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    // The class the demo's window is made of.
    static const wchar_t* window_class() { return L"Brelvik"; }

    // The monitor whose rectangle holds the desktop origin.
    MonitorRect primary_monitor() const;

    // Dispatches every message pending on this thread and calls handler once for each event, in
    // order of arrival; returns as soon as none is pending: it never waits.
    template <typename Handler>
    void pump(Handler&& handler) {
        take_console_request();
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
            deliver(handler);
        }
        deliver(handler);
    }

    // The Win32 layer's one loop: step.frame(platform) until the run is over. Between two frames,
    // until the next is due, it waits for a message; the step itself never waits.
    template <typename Platform, FrameStep<Platform> Step>
    static void run(Platform& platform, Step& step) {
        for (;;) {
            const FrameOutcome outcome = step.frame(platform);
            if (!outcome.goes_on) return;
            if (outcome.next_due) wait_for_message(*outcome.next_due - platform.now());
        }
    }

    // Waits at most this long for a message to arrive, leaving it for the pump; a part of a
    // millisecond counts as a whole one.
    static void wait_for_message(std::chrono::steady_clock::duration limit);

    // The watch mode's window shows no pointer over its client area.
    void hide_pointer() { pointer_hidden_ = true; }
    bool pointer_hidden() const { return pointer_hidden_; }

    // The window procedure's report of an event, for the pump to hand on.
    void arrived(WindowEvent event) { events_.push_back(event); }

private:
    template <typename Handler>
    void deliver(Handler& handler) {
        while (!events_.empty()) {
            const WindowEvent event = events_.front();
            events_.pop_front();
            handler(event);
        }
    }
    void take_console_request();

    std::deque<WindowEvent> events_;
    bool com_started_ = false;
    bool pointer_hidden_ = false;
};

}  // namespace brelvik::win32
