// The Win32 event loop: per-monitor scale awareness, the window class and the console's requests.
#include "win32/event_loop.hpp"

#include <objbase.h>

#include <atomic>
#include <string>

#include "diagnostics/fatal_error.hpp"
#include "win32/system_error_text.hpp"

namespace brelvik::win32 {

namespace {

// Set by the console's handler, which Windows runs on a thread of its own; the pump reads it.
std::atomic<bool> console_asked_to_close{false};
// Set once the loop is released: the console's handler holds the process this long at most.
HANDLE released_event = nullptr;
// Windows ends a process a few seconds after a console-close handler returns or begins to wait.
constexpr DWORD console_close_grace_ms = 4500;

BOOL WINAPI on_console_event(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            console_asked_to_close = true;
            return TRUE;
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            // The process ends when this returns: the frame in progress and the release get the
            // time they need, up to Windows's own limit.
            console_asked_to_close = true;
            if (released_event != nullptr)
                WaitForSingleObject(released_event, console_close_grace_ms);
            return TRUE;
        default:
            return FALSE;
    }
}

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lparam);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    }
    auto* loop = reinterpret_cast<EventLoop*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
        case WM_CLOSE:
            // The close button, the system menu and Alt+F4: a request, and the window stays.
            if (loop != nullptr) loop->arrived(WindowEvent::close_request);
            return 0;
        case WM_KEYDOWN:
            if (loop != nullptr) {
                loop->arrived(wparam == VK_ESCAPE || wparam == 'Q' ? WindowEvent::end_key
                                                                     : WindowEvent::other);
            }
            return DefWindowProcW(window, message, wparam, lparam);
        case WM_SETCURSOR:
            // A window made without the pointer shows none over its client area.
            if (LOWORD(lparam) == HTCLIENT && loop != nullptr && loop->pointer_hidden()) {
                SetCursor(nullptr);
                return TRUE;
            }
            if (loop != nullptr) loop->arrived(WindowEvent::other);
            return DefWindowProcW(window, message, wparam, lparam);
        case WM_ERASEBKGND:
            // GL paints every pixel; erasing first would only flicker.
            return 1;
        default:
            if (loop != nullptr && message != WM_NCCREATE) loop->arrived(WindowEvent::other);
            return DefWindowProcW(window, message, wparam, lparam);
    }
}

// Per-monitor awareness (version 2) where Windows has it, the system's scale factor before that:
// either way monitor rectangles and the window's size are in physical pixels.
void become_scale_aware() {
    using SetContext = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT);
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    const auto set_context = user32 != nullptr
                                 ? reinterpret_cast<SetContext>(reinterpret_cast<void*>(
                                       GetProcAddress(user32, "SetProcessDpiAwarenessContext")))
                                 : nullptr;
    if (set_context != nullptr && set_context(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2)) return;
    SetProcessDPIAware();
}

}  // namespace

EventLoop::EventLoop() {
    become_scale_aware();
    // The taskbar's interface, which marks the window fullscreen, is a COM object.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    com_started_ = SUCCEEDED(com);
    WNDCLASSEXW window_class_description{};
    window_class_description.cbSize = sizeof window_class_description;
    // Its own device context, as a GL pixel format wants.
    window_class_description.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
    window_class_description.lpfnWndProc = &window_procedure;
    window_class_description.hInstance = GetModuleHandleW(nullptr);
    window_class_description.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class_description.lpszClassName = window_class();
    if (RegisterClassExW(&window_class_description) == 0) {
        const DWORD code = GetLastError();
        if (com_started_) CoUninitialize();
        throw FatalError("cannot start the window system: " + system_error_text(code));
    }
    released_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(&on_console_event, TRUE);
}

EventLoop::~EventLoop() {
    UnregisterClassW(window_class(), GetModuleHandleW(nullptr));
    if (com_started_) CoUninitialize();
    // From here Ctrl+C and the console's closing end the process at once, as they would any
    // program's: nothing is left to release, and a failure box may still wait for the viewer.
    SetConsoleCtrlHandler(&on_console_event, FALSE);
    // A console handler waiting for the release may now let the process end.
    if (released_event != nullptr) SetEvent(released_event);
}

void EventLoop::take_console_request() {
    if (console_asked_to_close.exchange(false)) arrived(WindowEvent::close_request);
}

void EventLoop::wait_for_message(std::chrono::steady_clock::duration limit) {
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(limit).count();
    if (ms > 0) MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(ms), QS_ALLINPUT);
}

MonitorRect EventLoop::primary_monitor() const {
    HMONITOR monitor = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (monitor == nullptr || !GetMonitorInfoW(monitor, &info)) {
        throw FatalError("cannot read the primary monitor's rectangle: " +
                         system_error_text(GetLastError()));
    }
    const RECT& r = info.rcMonitor;
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

}  // namespace brelvik::win32
