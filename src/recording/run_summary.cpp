// The closing line of a capture.
#include "recording/run_summary.hpp"

#include <cstdio>

namespace brelvik::recording {

namespace {

// 1500 gives "1.5 kB". 999950 bytes is 999.95 kB, which %.1f would print as "1000.0 kB"; the
// threshold of 999.95 moves it up to "1.0 MB" instead. Units stop at TB.
std::string size_text(std::uintmax_t bytes) {
    if (bytes < 1000) return std::to_string(bytes) + " bytes";
    const char* units[] = {"kB", "MB", "GB", "TB"};
    double value = static_cast<double>(bytes) / 1000.0;
    std::size_t unit = 0;
    while (value >= 999.95 && unit + 1 < std::size(units)) {
        value /= 1000.0;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
    return text;
}

}  // namespace

std::string run_summary(const std::string& path, std::int64_t frames, int width, int height,
                        std::uintmax_t bytes) {
    return "wrote " + path + " (" + std::to_string(frames) +
           (frames == 1 ? " frame, " : " frames, ") + std::to_string(width) + "\u00d7" +
           std::to_string(height) + ", " + size_text(bytes) + ")";
}

}  // namespace brelvik::recording
