// What the timeline makes of a window event: a close request, or nothing.
#pragma once

namespace brelvik {

enum class WindowEvent { close_request, other };

}  // namespace brelvik
