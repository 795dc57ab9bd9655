// The window's client area in physical pixels, from the frame size in logical units.
#pragma once

namespace brelvik::win32 {

struct ClientArea {
    int width = 0;
    int height = 0;
    bool operator==(const ClientArea&) const = default;
};

// At the display's dots per inch (96 is a scale factor of 1), each side to the nearest pixel.
ClientArea client_area_at_dpi(unsigned dpi);

}  // namespace brelvik::win32
