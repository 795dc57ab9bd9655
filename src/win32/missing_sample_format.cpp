// The words for a display without the demo's samples, where the Windows zip was unpacked.
#include "win32/missing_sample_format.hpp"

namespace brelvik::win32 {

namespace {

constexpr const char* zip_advice =
    "This display cannot show the demo live with 16 samples, but it can be watched all the same:\n"
    "    brelvik-watch.exe, beside brelvik.exe: the same picture live, fullscreen, at the sample "
    "count the display offers\n"
    "    in a browser: the browser edition (the page, from any web server, in a browser with "
    "WebGL 2)\n"
    "    as a video: the demo rendered at 1920 x 1080, 60 frames per second, in any player";

}  // namespace

MissingSampleFormat::MissingSampleFormat(const std::string& description)
    : FatalError(description, zip_advice) {}

}  // namespace brelvik::win32
