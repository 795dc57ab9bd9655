// The window title that tells the state of the preview.
#pragma once

#include <string>
#include <vector>

#include "preview_clock.hpp"

namespace brelvik::preview {

// "Brelvik preview — 20.000 s — fractals — paused", then the speed when it is not 1 ("— 2×") and
// the files that do not build ("— tav-balls.frag does not build").
std::string preview_title(const PreviewClock& clock, const std::vector<std::string>& failing_files);

}  // namespace brelvik::preview
