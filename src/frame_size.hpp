// The size of the frame the scenes draw, in pixels: the demo's window, quad and every scene draw.
#pragma once

namespace brelvik {

inline constexpr int frame_width = 1920;
inline constexpr int frame_height = 1080;

}  // namespace brelvik
