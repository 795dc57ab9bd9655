// The watch mode's reading of the window's events.
#include "watch/watch_event.hpp"

namespace brelvik::watch {

WindowEvent timeline_event(WindowEvent event) {
    switch (event) {
        case WindowEvent::close_request:
        case WindowEvent::end_key:
            return WindowEvent::close_request;
        case WindowEvent::other:
            break;
    }
    return WindowEvent::other;
}

}  // namespace brelvik::watch
