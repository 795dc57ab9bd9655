// The desktop platform layer over Win32 and WGL: what the demo's entry point stands on here.
#pragma once

#include "platform/demo_display.hpp"
#include "win32/event_loop.hpp"
#include "win32/failure_box.hpp"
#include "win32/gl_window.hpp"

namespace brelvik {

namespace win32 {
using DemoDisplay = brelvik::DemoDisplay<EventLoop, GlWindow>;

// After the fatal report: a box, where no prompt shows the report to anyone.
inline void tell_viewer_of_failure(const std::exception& error, const std::string& report) {
    show_failure_box(error, report);
}
}  // namespace win32

// The entry point names the layer it is built with by this one name.
namespace platform = win32;

}  // namespace brelvik
