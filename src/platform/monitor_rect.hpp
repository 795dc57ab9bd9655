// A monitor as every platform layer reports it: its full rectangle, in desktop coordinates.
#pragma once

namespace brelvik {

// Physical pixels: each layer makes the process aware of the display's scale factor.
struct MonitorRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const MonitorRect&) const = default;
};

}  // namespace brelvik
