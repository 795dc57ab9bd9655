// The one pixel-format request of the SDL layer, for every window and surface it makes.
#pragma once

namespace brelvik::sdl {

// What a window's framebuffer must have. The bit counts and the sample count are lower bounds.
struct PixelFormat {
    int colour_bits = 8;  // per channel: red, green and blue
    int alpha_bits = 0;
    int depth_bits = 0;
    int stencil_bits = 0;
    int samples = 0;  // 0: single-sampled
    bool accelerated = false;
};

// The demo's window: every requirement of its display, 16 samples among them.
inline constexpr PixelFormat demo_pixel_format{.colour_bits = 8,
                                               .alpha_bits = 8,
                                               .depth_bits = 24,
                                               .stencil_bits = 8,
                                               .samples = 16,
                                               .accelerated = true};

// A window or surface that only shows or holds pictures drawn into framebuffers, on any display:
// the samples are the framebuffers'.
inline constexpr PixelFormat plain_pixel_format{};

// Sets SDL's GL attributes for the next window: double-buffered RGBA fixed point without stereo or
// sRGB, context flags 0, no shared context, and no version or profile, so the driver's default
// context applies.
void request_pixel_format(const PixelFormat& format);

}  // namespace brelvik::sdl
