// The frame size scaled by the display's factor.
#include "win32/client_area.hpp"

#include <cmath>

#include "frame_size.hpp"

namespace brelvik::win32 {

ClientArea client_area_at_dpi(unsigned dpi) {
    // Windows's logical inch is 96 dots.
    const double factor = dpi / 96.0;
    return {static_cast<int>(std::lround(frame_width * factor)),
            static_cast<int>(std::lround(frame_height * factor))};
}

}  // namespace brelvik::win32
