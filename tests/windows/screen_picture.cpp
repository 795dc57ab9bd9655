// The screen's picture through Xlib's GetImage.
#include "windows/screen_picture.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <ctime>

namespace brelvik::windows_tests {

namespace {

// The mask and the pixel shift right together until the mask's lowest bit is set, then the masked
// bits are kept. For example, mask 0xFF00 and pixel 0x12AB34 give 0xAB. A zero mask gives 0.
std::uint8_t channel(unsigned long pixel, unsigned long mask) {
    while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        pixel >>= 1;
    }
    return static_cast<std::uint8_t>(pixel & mask);
}

// The monotonic clock in nanoseconds, as the GL stand-in writes its times.
long long monotonic_ns() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Seconds are scaled to nanoseconds and the remainder added, giving one count comparable with
    // other monotonic nanosecond times.
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

}  // namespace

// An empty picture comes back if the display cannot be opened. The server is grabbed and synced so
// other clients cannot change the screen while the image is read. held_ns and released_ns bracket
// the read itself.
ScreenPicture ScreenPicture::take(const std::string& display_name, int width, int height) {
    ScreenPicture picture;
    Display* display = XOpenDisplay(display_name.c_str());
    if (display == nullptr) return picture;
    XGrabServer(display);
    XSync(display, False);
    picture.held_ns = monotonic_ns();
    XImage* image = XGetImage(display, DefaultRootWindow(display), 0, 0,
                              static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    picture.released_ns = monotonic_ns();
    XUngrabServer(display);
    XSync(display, False);
    if (image != nullptr) {
        // The pixels are stored row by row, three bytes each in red, green, blue order.
        picture.rgb.reserve(static_cast<std::size_t>(image->width) * image->height * 3);
        for (int y = 0; y < image->height; ++y) {
            for (int x = 0; x < image->width; ++x) {
                const unsigned long pixel = XGetPixel(image, x, y);
                picture.rgb.push_back(channel(pixel, image->red_mask));
                picture.rgb.push_back(channel(pixel, image->green_mask));
                picture.rgb.push_back(channel(pixel, image->blue_mask));
            }
        }
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return picture;
}

}  // namespace brelvik::windows_tests
