// What a platform layer's window is made for: the demo itself, or the watch mode's scaled picture.
#pragma once

namespace brelvik {

// The demo's window has every requirement of its pixel format, 16 samples among them. The watch
// mode's takes any double-buffered format, since it draws its samples offscreen, and hides the
// pointer over its picture.
enum class WindowUse { demo, watch };

}  // namespace brelvik
