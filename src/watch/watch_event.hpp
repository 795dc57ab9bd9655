// What a platform layer reports to the watch mode, and which of it ends the watch.
#pragma once

#include "platform/window_event.hpp"

namespace brelvik::watch {

enum class WatchEvent { close_request, escape_key, q_key, other };

// The close request, Escape and Q end the watch; no other key or event does anything. An end is
// the demo's close request: the frame in progress is drawn at the close-request time and shown.
WindowEvent timeline_event(WatchEvent event);

}  // namespace brelvik::watch
