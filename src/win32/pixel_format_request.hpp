// The demo's pixel format as WGL is asked for it: the attribute list of wglChoosePixelFormatARB.
#pragma once

#include <vector>

namespace brelvik::win32 {

inline constexpr int required_samples = 16;

// Pairs of attribute and value, ended by 0: every requirement of the demo's format, and with
// samples the multisampling ones too. Wine passes the colour bits on to no driver, so this list is
// the only place they can be seen.
std::vector<int> pixel_format_requirements(bool with_samples);

}  // namespace brelvik::win32
