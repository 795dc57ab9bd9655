// The frame shown in a real window of each kind: what every pixel of the window holds afterwards.
#include "gl_toolkit/render_target.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "demo_scenes.hpp"
#include "frame_size.hpp"
#include "gl/player_functions.hpp"
#include "sdl/window_context.hpp"
#include "support/fixture_shaders.hpp"
#include "support/gl_context.hpp"

namespace brelvik::gl_toolkit {
namespace {

// A value of its own in each channel of each pixel, so that a pixel taken from a neighbour, or one
// filter for another, shows.
constexpr const char* busy_picture = R"(#version 330
out vec4 colour;
void main() {
    vec2 p = floor(gl_FragCoord.xy);
    colour = vec4(mod(p.x * 37.0 + p.y * 11.0, 256.0), mod(p.x * 5.0 + p.y * 71.0, 256.0),
                  mod(p.x * 13.0 + p.y * p.y, 256.0), 255.0) / 255.0;
}
)";

// RGB bytes, bottom row first as GL reads them.
using Pixels = std::vector<std::uint8_t>;

Pixels read_bottom_up(GLuint framebuffer, DrawingSize size) {
    Pixels pixels(static_cast<std::size_t>(size.width) * size.height * 3);
    gl::player_api.glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    gl::player_api.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl::player_api.glReadPixels(0, 0, size.width, size.height, GL_RGB, GL_UNSIGNED_BYTE,
                                pixels.data());
    gl::player_api.glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return pixels;
}

// The window's pixels as shown: a multisampled one's samples averaged first, as its swap would.
Pixels read_window(DrawingSize size, bool multisampled) {
    if (!multisampled) return read_bottom_up(0, size);
    const Framebuffer shown(size.width, size.height, 0);
    gl::player_api.glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    gl::player_api.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, shown.name());
    gl::player_api.glBlitFramebuffer(0, 0, size.width, size.height, 0, 0, size.width, size.height,
                                     GL_COLOR_BUFFER_BIT, GL_NEAREST);
    return read_bottom_up(shown.name(), size);
}

Pixels flipped(const Pixels& top_first, DrawingSize size) {
    const std::size_t row = static_cast<std::size_t>(size.width) * 3;
    Pixels bottom_first(top_first.size());
    for (int y = 0; y < size.height; ++y) {
        std::copy_n(
            top_first.begin() + static_cast<std::ptrdiff_t>(row * y), row,
            bottom_first.begin() + static_cast<std::ptrdiff_t>(row * (size.height - 1 - y)));
    }
    return bottom_first;
}

std::uint8_t at(const Pixels& pixels, int width, int x, int y, int channel) {
    return pixels[(static_cast<std::size_t>(y) * width + x) * 3 + channel];
}

// What a row's window must hold afterwards, given the capture's still of the drawn area.
enum class Shown {
    // Pixel for pixel the still.
    still,
    // Each pixel the mean of its 2 x 2 block of the still, to within 1: the linear filter's value.
    block_means,
    // The still, 1:1, between black bars of equal height above and below.
    still_between_bars,
};

struct Row {
    const char* what;
    DrawingSize drawn;
    DrawingSize window;
    // The window's own pixel format: 0 for one sample per pixel.
    int window_samples;
    Shown shown;
};

// Counts the pixels of the window that are not what the row says, and fails on the first few.
int wrong_pixels(const Row& row, const Pixels& still, const Pixels& window) {
    int wrong = 0;
    const auto check = [&](int x, int y, int channel, int expected, int tolerance) {
        const int got = at(window, row.window.width, x, y, channel);
        if (std::abs(got - expected) <= tolerance) return;
        if (++wrong <= 3) {
            ADD_FAILURE() << row.what << ": pixel (" << x << ", " << y << ") channel " << channel
                          << " is " << got << ", not " << expected;
        }
    };
    const int bar = (row.window.height - row.drawn.height) / 2;
    for (int y = 0; y < row.window.height; ++y) {
        for (int x = 0; x < row.window.width; ++x) {
            for (int channel = 0; channel < 3; ++channel) {
                switch (row.shown) {
                    case Shown::still:
                        check(x, y, channel, at(still, row.drawn.width, x, y, channel), 0);
                        break;
                    case Shown::block_means: {
                        int sum = 0;
                        for (int dy = 0; dy < 2; ++dy) {
                            for (int dx = 0; dx < 2; ++dx)
                                sum += at(still, row.drawn.width, 2 * x + dx, 2 * y + dy, channel);
                        }
                        check(x, y, channel, (sum + 2) / 4, 1);
                        break;
                    }
                    case Shown::still_between_bars:
                        if (y < bar || y >= bar + row.drawn.height) {
                            check(x, y, channel, 0, 0);
                        } else {
                            check(x, y, channel, at(still, row.drawn.width, x, y - bar, channel),
                                  0);
                        }
                        break;
                }
            }
        }
    }
    return wrong;
}

class PresentLetterboxedTest : public ::testing::Test {
protected:
    // SDL started on its offscreen driver, where the rows' windows are made too.
    void SetUp() override { testing::use_gl_context(); }
    // The shared context back for the tests after these, which made windows of their own.
    void TearDown() override { testing::use_gl_context(); }
};

TEST_F(PresentLetterboxedTest, EachWindowShowsTheCapturesStillAsItsKindAndSizeSay) {
    const Row rows[] = {
        {"the full size in a window of that size", full_drawing_size, full_drawing_size, 0,
         Shown::still},
        // The shortcut straight from the target's samples is only for a window of one sample.
        {"the full size in a multisampled window of that size", full_drawing_size,
         full_drawing_size, 4, Shown::still},
        {"the full size in a window of half its size",
         full_drawing_size,
         {960, 540},
         0,
         Shown::block_means},
        {"a frame drawn at half the size in a window of that size",
         {960, 540},
         {960, 540},
         0,
         Shown::still},
        {"the full size in a taller window",
         full_drawing_size,
         {1920, 1200},
         0,
         Shown::still_between_bars},
    };
    for (const Row& row : rows) {
        // A window of the row's own, hidden, with its context: its default framebuffer is the
        // row's.
        const sdl::PixelFormat format{.samples = row.window_samples};
        const sdl::WindowContext window("brelvik-present-test", row.window.width, row.window.height,
                                        SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN, format);
        window.make_current();
        gl::load_player_tables(sdl::gl_resolver());
        const bool one_sample = default_framebuffer_has_one_sample();
        ASSERT_EQ(one_sample, row.window_samples == 0) << row.what;
        prepare_drawing(frame_width, frame_height);
        const auto program = testing::build_program(busy_picture);
        const RenderTarget target(frame_width, frame_height, largest_sample_count());
        ASSERT_GT(target.samples(), 0);
        target.bind_for_drawing(row.drawn);
        gl::api.glUseProgram(program.program());
        gl::api.glDrawArrays(GL_TRIANGLES, 0, 6);
        Pixels still;
        target.read_rgb(still);
        // A colour in the window beforehand, which no pixel of the picture or its bars may keep.
        gl::player_api.glBindFramebuffer(GL_FRAMEBUFFER, 0);
        gl::api.glViewport(0, 0, row.window.width, row.window.height);
        gl::player_api.glClearColor(0.5f, 0.25f, 0.75f, 1.0f);
        gl::api.glClear(GL_COLOR_BUFFER_BIT);
        gl::player_api.glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        target.present_letterboxed({row.window, one_sample});
        const Pixels shown = read_window(row.window, !one_sample);
        EXPECT_EQ(wrong_pixels(row, flipped(still, row.drawn), shown), 0) << row.what;
        testing::use_gl_context();
    }
}

}  // namespace
}  // namespace brelvik::gl_toolkit
