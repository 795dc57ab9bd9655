// The demo's window over Win32, its pixel format and context through WGL.
#include "win32/gl_window.hpp"

#include <GL/gl.h>
#include <GL/wglext.h>
#include <shobjidl.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostics/fatal_error.hpp"
#include "win32/client_area.hpp"
#include "win32/missing_sample_format.hpp"
#include "win32/pixel_format_request.hpp"
#include "win32/system_error_text.hpp"
#include "win32/wgl_answer.hpp"

namespace brelvik::win32 {

namespace {

// The title given at creation; set_title does nothing, so the window keeps this title for its
// whole life.
constexpr const wchar_t* window_title = L"Brelvik";

// wglGetProcAddress answers only while a context is current, and some drivers answer with small
// values instead of null. address_in_wgl_answer turns those values into null, so every caller
// needs to test only against nullptr.
void* wgl_address(const char* name) {
    return address_in_wgl_answer(reinterpret_cast<void*>(wglGetProcAddress(name)));
}

// Has the signature of a gl::Resolver function; its first parameter is the resolver's user data,
// which is nullptr here and unused. wglGetProcAddress does not give the GL 1.1 entry points, so
// those are looked up among opengl32.dll's exports. The module handle is fetched once, on the
// first call, and kept in a function-local static; if it is null, every fallback answers null.
void* gl_address(void*, const char* name) {
    if (void* address = wgl_address(name)) return address;
    static const HMODULE opengl = GetModuleHandleW(L"opengl32.dll");
    return opengl != nullptr ? reinterpret_cast<void*>(GetProcAddress(opengl, name)) : nullptr;
}

// Casts the checked address to the typed entry point; a missing name stays null, so callers test
// the result before calling it.
template <typename Function>
Function wgl_function(const char* name) {
    return reinterpret_cast<Function>(wgl_address(name));
}

// Matches whole space-separated words only, so "WGL_EXT_swap_control" is not found inside
// "WGL_EXT_swap_control_tear"; an empty string finds nothing.
bool has_extension(std::string_view extensions, std::string_view name) {
    std::istringstream words{std::string(extensions)};
    std::string word;
    while (words >> word) {
        if (word == name) return true;
    }
    return false;
}

// What WGL offers, as learnt through a dummy window and context that are released at once: the
// extended pixel-format and context calls exist only once some context is current.
struct WglOffer {
    PFNWGLCHOOSEPIXELFORMATARBPROC choose_pixel_format = nullptr;
    PFNWGLGETPIXELFORMATATTRIBIVARBPROC pixel_format_attributes = nullptr;
    PFNWGLCREATECONTEXTATTRIBSARBPROC create_context = nullptr;
    std::string extensions;
};

// A window's pixel format can be set only once, which is why the probe uses a throwaway window
// rather than the real one. The steps run in order: window, basic format, legacy context, current,
// lookups. Release then runs in reverse. A failed step leaves the remaining fields null or empty.
WglOffer learn_wgl_offer() {
    WglOffer offer;
    HWND dummy =
        CreateWindowExW(0, EventLoop::window_class(), L"Brelvik (probe)", WS_OVERLAPPEDWINDOW, 0, 0,
                        16, 16, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    // With no probe window the offer stays empty, and the constructor then throws
    // MissingSampleFormat because choose_pixel_format is null.
    if (dummy == nullptr) return offer;
    HDC device = GetDC(dummy);
    PIXELFORMATDESCRIPTOR basic{};
    basic.nSize = sizeof basic;
    basic.nVersion = 1;
    basic.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    basic.iPixelType = PFD_TYPE_RGBA;
    basic.cColorBits = 24;
    // ChoosePixelFormat gives the closest basic match, or 0 when there is none; then no context is
    // made and nothing is looked up.
    const int format = ChoosePixelFormat(device, &basic);
    HGLRC context = nullptr;
    if (format != 0 && SetPixelFormat(device, format, &basic)) context = wglCreateContext(device);
    // The ARB lookups are made only inside this block, because they need this context to be
    // current.
    if (context != nullptr && wglMakeCurrent(device, context)) {
        offer.choose_pixel_format =
            wgl_function<PFNWGLCHOOSEPIXELFORMATARBPROC>("wglChoosePixelFormatARB");
        offer.pixel_format_attributes =
            wgl_function<PFNWGLGETPIXELFORMATATTRIBIVARBPROC>("wglGetPixelFormatAttribivARB");
        offer.create_context =
            wgl_function<PFNWGLCREATECONTEXTATTRIBSARBPROC>("wglCreateContextAttribsARB");
        if (const auto extensions =
                wgl_function<PFNWGLGETEXTENSIONSSTRINGARBPROC>("wglGetExtensionsStringARB")) {
            if (const char* text = extensions(device)) offer.extensions = text;
        }
        // The context stops being current before it is deleted.
        wglMakeCurrent(nullptr, nullptr);
    }
    if (context != nullptr) wglDeleteContext(context);
    ReleaseDC(dummy, device);
    DestroyWindow(dummy);
    // create_context is kept only when the extension string lists WGL_ARB_create_context. An empty
    // string, as when wglGetExtensionsStringARB is missing, drops it as well, so the constructor
    // falls back to wglCreateContext.
    if (!has_extension(offer.extensions, "WGL_ARB_create_context")) offer.create_context = nullptr;
    return offer;
}

// After no format met every requirement: which one the display could not meet.
std::string describe_missing_format(HDC device, const WglOffer& offer) {
    // The same request minus the sampling pairs tells apart a display that lacks the basic format
    // from one that lacks only the samples. This expects choose_pixel_format to be non-null, which
    // the constructor checks before calling here.
    const std::vector<int> without_samples = pixel_format_requirements(false);
    // Up to 1024 formats that meet the basic requirements are examined.
    int formats[1024];
    UINT count = 0;
    if (!offer.choose_pixel_format(device, without_samples.data(), nullptr, 1024, formats,
                                   &count) ||
        count == 0) {
        return "no pixel format with 8-bit RGBA, 24-bit depth, 8-bit stencil and double buffering";
    }
    // largest is the most samples among the basic matches. It stays 0 when pixel_format_attributes
    // is missing, because the loop then does not run.
    int largest = 0;
    const int samples_attribute = WGL_SAMPLES_ARB;
    for (UINT i = 0; i < count && offer.pixel_format_attributes != nullptr; ++i) {
        int samples = 0;
        if (offer.pixel_format_attributes(device, formats[i], 0, 1, &samples_attribute, &samples))
            largest = std::max(largest, samples);
    }
    // 0 and 1 sample both count as no multisampling. A largest of 8 gives "no pixel format with 16
    // samples per pixel (at most 8)".
    if (largest <= 1) return "the display offers no multisampled pixel format";
    return "the display offers no pixel format with " + std::to_string(required_samples) +
           " samples per pixel (at most " + std::to_string(largest) + ")";
}

// The display's dots per inch for the window about to be made, on the primary monitor.
unsigned display_dpi() {
    using DpiForSystem = UINT(WINAPI*)();
    // GetDpiForSystem is looked up by name, so the program still runs where user32 does not export
    // it.
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    if (const auto dpi_for_system = reinterpret_cast<DpiForSystem>(
            reinterpret_cast<void*>(GetProcAddress(user32, "GetDpiForSystem")))) {
        return dpi_for_system();
    }
    // Falls back to the screen's horizontal DPI.
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    // If GetDeviceCaps gives a non-positive value, 96 is used instead.
    return dpi > 0 ? static_cast<unsigned>(dpi) : 96;
}

}  // namespace

// The probe, sizing, creation, format, context and swap interval run in this order. Only the steps
// after the window exists need release on failure.
GlWindow::GlWindow(EventLoop& loop, WindowUse use) {
    const bool demo = use == WindowUse::demo;
    // Before the window exists: its first messages already ask for the pointer.
    if (!demo) loop.hide_pointer();
    // The offer is learnt before the real window exists, because the real window's pixel format is
    // set only once, with the ARB choice.
    const WglOffer offer = learn_wgl_offer();
    const ClientArea client = client_area_at_dpi(display_dpi());
    RECT frame{0, 0, client.width, client.height};
    // The client rectangle is grown to the outer frame, so that after creation the client area has
    // exactly client.width x client.height.
    AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
    // The loop goes to the window as its creation parameter.
    window_ = CreateWindowExW(0, EventLoop::window_class(), window_title,
                              WS_OVERLAPPEDWINDOW | WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                              frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                              GetModuleHandleW(nullptr), &loop);
    // Nothing is held yet, so there is nothing to release before the throw.
    if (window_ == nullptr) {
        throw FatalError("cannot create the window: " + system_error_text(GetLastError()));
    }
    // From here a throw must release what is made: no destructor runs for an unfinished object.
    try {
        device_ = GetDC(window_);
        // Without the ARB call no sample count can be asked for; this case is thrown as
        // MissingSampleFormat in watch mode too.
        if (offer.choose_pixel_format == nullptr) {
            throw MissingSampleFormat(
                "cannot create the window: the display offers no multisampled pixel format "
                "(WGL_ARB_pixel_format is missing)");
        }
        // The demo's list carries the 16-sample pairs; the watch mode's list does not.
        const std::vector<int> wanted = pixel_format_requirements(demo);
        int format = 0;
        UINT count = 0;
        // Only the first match is wanted, so there is room for one format.
        if (!offer.choose_pixel_format(device_, wanted.data(), nullptr, 1, &format, &count) ||
            count == 0) {
            const std::string text = "cannot create the window: " +
                                     describe_missing_format(device_, offer) +
                                     " (wglChoosePixelFormatARB found none)";
            // Only the demo asks for 16 samples: the advice to watch it otherwise is the demo's.
            if (demo) throw MissingSampleFormat(text);
            throw FatalError(text);
        }
        PIXELFORMATDESCRIPTOR description{};
        // SetPixelFormat wants a descriptor; here it is the chosen format's own.
        DescribePixelFormat(device_, format, sizeof description, &description);
        if (!SetPixelFormat(device_, format, &description)) {
            throw FatalError("cannot create the window: cannot set its pixel format: " +
                             system_error_text(GetLastError()));
        }
        if (offer.create_context != nullptr) {
            // Only the flags attribute, set to 0, then the terminating 0.
            const int attributes[] = {WGL_CONTEXT_FLAGS_ARB, 0, 0};
            context_ = offer.create_context(device_, nullptr, attributes);
        } else {
            context_ = wglCreateContext(device_);
        }
        if (context_ == nullptr) {
            throw FatalError("cannot create the OpenGL context: " +
                             system_error_text(GetLastError()));
        }
        // The swap interval is the current context's.
        make_current();
        // Without WGL_EXT_swap_control no interval is set, and presenting is then not paced by the
        // display.
        if (has_extension(offer.extensions, "WGL_EXT_swap_control")) {
            const auto swap_interval =
                wgl_function<PFNWGLSWAPINTERVALEXTPROC>("wglSwapIntervalEXT");
            // When the extension is listed but the call is missing or fails, that is fatal.
            if (swap_interval == nullptr || !swap_interval(1)) {
                throw FatalError("cannot set the swap interval to 1: " +
                                 system_error_text(GetLastError()));
            }
        }
    } catch (...) {
        // The handles are released in release()'s order, and the same exception is rethrown, so a
        // MissingSampleFormat keeps its type for the failure box.
        release();
        throw;
    }
}

GlWindow::~GlWindow() { release(); }

// The context is released before the window, and the device before the window is destroyed. Each
// handle is nulled after release, so a second call does nothing.
void GlWindow::release() {
    if (context_ != nullptr) {
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(context_);
        context_ = nullptr;
    }
    if (window_ != nullptr) {
        if (device_ != nullptr) ReleaseDC(window_, device_);
        DestroyWindow(window_);
        window_ = nullptr;
        device_ = nullptr;
    }
}

void GlWindow::request_borderless_fullscreen(const MonitorRect& monitor) {
    // Without caption, sizing frame and edges, over the monitor's whole rectangle.
    SetWindowLongPtrW(window_, GWL_STYLE, WS_POPUP | WS_VISIBLE);
    // Only the edge styles are removed; all other extended styles are kept.
    const LONG_PTR extended = GetWindowLongPtrW(window_, GWL_EXSTYLE);
    SetWindowLongPtrW(window_, GWL_EXSTYLE,
                      extended & ~static_cast<LONG_PTR>(WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE |
                                                        WS_EX_DLGMODALFRAME | WS_EX_STATICEDGE));
    // SWP_FRAMECHANGED makes the new styles take effect with the move.
    SetWindowPos(window_, HWND_TOP, monitor.x, monitor.y, monitor.width, monitor.height,
                 SWP_FRAMECHANGED | SWP_NOOWNERZORDER | SWP_SHOWWINDOW | SWP_NOACTIVATE);
    // The taskbar then stays below the window instead of over it. A shell without the interface
    // simply does not know: the switch reports nothing.
    ITaskbarList2* taskbar = nullptr;
    // CoCreateInstance needs COM initialised on this thread; wherever it or HrInit fails, only the
    // taskbar marking is skipped.
    if (SUCCEEDED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_ITaskbarList2, reinterpret_cast<void**>(&taskbar)))) {
        if (SUCCEEDED(taskbar->HrInit())) taskbar->MarkFullscreenWindow(window_, TRUE);
        taskbar->Release();
    }
}

int GlWindow::client_width() const {
    RECT client{};
    // A client rectangle starts at 0,0, so right and bottom are the size; if GetClientRect fails,
    // the zero-initialised RECT gives 0.
    GetClientRect(window_, &client);
    return client.right - client.left;
}

int GlWindow::client_height() const {
    RECT client{};
    GetClientRect(window_, &client);
    return client.bottom - client.top;
}

void GlWindow::make_current() {
    // Throws instead of returning a flag; inside the constructor that throw reaches its catch.
    if (!wglMakeCurrent(device_, context_)) {
        throw FatalError("cannot make the OpenGL context current: " +
                         system_error_text(GetLastError()));
    }
}

// Holds no state: the user data is nullptr and gl_address resolves every name on its own.
gl::Resolver GlWindow::resolver() const { return {&gl_address, nullptr}; }

void GlWindow::present() {
    // With a swap interval of 1, the swap is paced by the display.
    if (!SwapBuffers(device_)) {
        throw FatalError("cannot present the frame: " + system_error_text(GetLastError()));
    }
}

}  // namespace brelvik::win32
