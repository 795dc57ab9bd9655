// Which window events end the watch mode.
#pragma once

#include "platform/window_event.hpp"

namespace brelvik::watch {

// The close request and the end keys (Escape, Q) end the watch; no other key or event does
// anything. An end is the demo's close request: the frame in progress is drawn at the
// close-request time and shown.
WindowEvent timeline_event(WindowEvent event);
inline bool ends_watch(WindowEvent event) {
    return timeline_event(event) == WindowEvent::close_request;
}

}  // namespace brelvik::watch
