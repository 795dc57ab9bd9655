// The watch mode's reading of its events.
#include "watch/watch_event.hpp"

namespace brelvik::watch {

WindowEvent timeline_event(WatchEvent event) {
    switch (event) {
        case WatchEvent::close_request:
        case WatchEvent::escape_key:
        case WatchEvent::q_key:
            return WindowEvent::close_request;
        case WatchEvent::other:
            break;
    }
    return WindowEvent::other;
}

}  // namespace brelvik::watch
