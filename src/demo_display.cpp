// The demo's start-up up to its first GL call.
#include "demo_display.hpp"

namespace brelvik {

DemoDisplay::DemoDisplay() : window_(loop_) {
    window_.request_borderless_fullscreen(loop_.primary_monitor());
    window_.make_current();
    gl::load_entry_points(gl::api, window_.resolver());
}

}  // namespace brelvik
