// What the timeline makes of a window event: a close request, or nothing. Escape and Q are the
// watch mode's end keys, which the demo, like every other key, ignores.
#pragma once

namespace brelvik {

enum class WindowEvent { close_request, end_key, other };

}  // namespace brelvik
