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

}  // namespace brelvik
