// The desktop platform layer over SDL: what the demo's entry point and the tools stand on here.
#pragma once

#include <exception>
#include <string>

#include "platform/demo_display.hpp"
#include "sdl/event_loop.hpp"
#include "sdl/gl_window.hpp"

namespace brelvik {

namespace sdl {
using DemoDisplay = brelvik::DemoDisplay<EventLoop, GlWindow>;

// The report on standard error is all the demo says here: a desktop launch's dialog and the advice
// for a display without the samples come from the launcher that started it.
inline void tell_viewer_of_failure(const std::exception&, const std::string&) {}
}  // namespace sdl

// The entry point names the layer it is built with by this one name.
namespace platform = sdl;

}  // namespace brelvik
