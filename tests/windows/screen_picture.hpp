// The X screen's picture as the test takes it itself, with the moments between which it was taken.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace brelvik::windows_tests {

struct ScreenPicture {
    std::vector<std::uint8_t> rgb;  // top row first; empty when the server could not be asked
    // On the monotonic clock, the GL stand-in's: the server served no other program from the first
    // moment to the second, and the picture was taken in between.
    long long held_ns = 0;
    long long released_ns = 0;

    // The root window's top-left width x height pixels of the display, taken on a connection of
    // its own while the server is grabbed: what any program presents waits until it is taken.
    static ScreenPicture take(const std::string& display, int width, int height);
};

}  // namespace brelvik::windows_tests
