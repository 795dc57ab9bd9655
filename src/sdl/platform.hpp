// The desktop platform layer over SDL: what the demo's entry point and the tools stand on here.
#pragma once

#include "../demo_display.hpp"
#include "event_loop.hpp"
#include "gl_window.hpp"

namespace brelvik {

namespace sdl {
using DemoDisplay = brelvik::DemoDisplay<EventLoop, GlWindow>;
}

// The entry point names the layer it is built with by this one name.
namespace platform = sdl;

}  // namespace brelvik
