// The demo's one window together with its GL context, over Win32 and WGL.
#pragma once

#include <string>

#include "drawing_size.hpp"
#include "gl/gl_functions.hpp"
#include "platform/window_use.hpp"
#include "win32/event_loop.hpp"

namespace brelvik::win32 {

class GlWindow {
public:
    // Creates the window, visible and decorated, with a client area of the frame size in logical
    // units, and its context on a pixel format that meets every requirement, paced by the display
    // where WGL offers swap control. Throws a FatalError that says which requirement the display
    // could not meet; nothing is left behind on failure.
    // The watch mode's window takes any double-buffered pixel format, and hides the pointer over
    // its client area.
    explicit GlWindow(EventLoop& loop, WindowUse use = WindowUse::demo);
    // The context first, then the window.
    ~GlWindow();
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    // The client area's size in pixels.
    int client_width() const;
    int client_height() const;
    // Borderless fullscreen on the monitor, without a display-mode change, marked so to the
    // taskbar; not waited for.
    void request_borderless_fullscreen(const MonitorRect& monitor);
    void make_current();
    // WGL's lookup first, then opengl32.dll's exports, where the functions of GL 1.1 live.
    gl::Resolver resolver() const;
    void present();
    // The client area, which is the default framebuffer.
    DrawingSize drawable_size() const { return {client_width(), client_height()}; }
    // The window keeps the demo's title, by which the taskbar and the tests find it.
    void set_title(const std::string&) {}

private:
    void release();

    HWND window_ = nullptr;
    HDC device_ = nullptr;
    HGLRC context_ = nullptr;
};

}  // namespace brelvik::win32
