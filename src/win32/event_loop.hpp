// The window shell's event loop on Win32: the window class, the message pump and the console.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <deque>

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
