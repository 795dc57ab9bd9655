// The desktop platform layer over SDL: what the demo's entry point and the tools stand on here.
#pragma once

#include "platform/demo_display.hpp"
#include "sdl/event_loop.hpp"
#include "sdl/gl_window.hpp"

namespace brelvik {

namespace sdl {
using DemoDisplay = brelvik::DemoDisplay<EventLoop, GlWindow>;
}

// The entry point names the layer it is built with by this one name.
namespace platform = sdl;

}  // namespace brelvik
