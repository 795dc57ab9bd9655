// What every player asks of the platform it plays on, frame by frame: one contract for all of them.
#pragma once

#include <chrono>
#include <concepts>
#include <string>

#include "drawing_size.hpp"
#include "platform/window_event.hpp"

namespace brelvik {

// now() reads a steady clock; pump(handler) hands each pending WindowEvent to handler and never
// waits; drawable_size() is the window's default framebuffer in pixels; present() shows what was
// drawn into it (a swap, or nothing where the browser shows the canvas by itself); set_title(text)
// names the frame in the window's title, which a platform may keep as it is.
template <typename Platform>
concept FramePlatform = requires(Platform& platform, const std::string& title) {
    { platform.now() - platform.now() } -> std::convertible_to<std::chrono::nanoseconds>;
    platform.pump([](WindowEvent) {});
    { platform.drawable_size() } -> std::same_as<DrawingSize>;
    platform.present();
    platform.set_title(title);
};

// A platform whose frames begin at a time of its own, not when the player reads the clock (the
// browser's animation frame, with its timestamp), says that time by frame_began(), on its clock.
template <typename Platform>
concept TimedFramePlatform = FramePlatform<Platform> && requires(Platform& platform) {
    { platform.now() - platform.frame_began() } -> std::convertible_to<std::chrono::nanoseconds>;
};

// A platform whose drawable a smaller drawing size shrinks (the page's canvas, which the browser
// scales up to its place) takes the size by resize_drawable(size) and sets the viewport to it.
template <typename Platform>
concept ResizableFramePlatform = FramePlatform<Platform> && requires(Platform& platform) {
    platform.resize_drawable(DrawingSize{});
};

}  // namespace brelvik
