// The window title that tells the state of the preview.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "drawing_size.hpp"
#include "preview/frame_meter.hpp"
#include "preview/preview_clock.hpp"

namespace brelvik::preview {

// "Brelvik preview — 20.000 s — fractals — paused", then the speed when it is not 1 ("— 2×"), the
// loop region ("— loop 12.000–14.500 s"), while playing the drawing rate ("— 14 fps, 68 ms") and,
// below the full size, the size the frames are drawn at ("— drawn at 960 × 540"), and the files
// that do not build ("— tav-balls.frag does not build").
std::string preview_title(const PreviewClock& clock, const std::optional<FrameRate>& rate,
                          const std::vector<std::string>& failing_files,
                          DrawingSize drawn = full_drawing_size);

}  // namespace brelvik::preview
