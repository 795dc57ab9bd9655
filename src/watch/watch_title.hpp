// The watch window's title, where a platform shows one: the time, the scene and a smaller size.
#pragma once

#include <string>

#include "drawing_size.hpp"

namespace brelvik::watch {

// "Brelvik — 12.345 s — fractals — playing", then " — drawn at 960 × 540" below the full size.
std::string watch_title(float elapsed_ms, DrawingSize drawn);

}  // namespace brelvik::watch
