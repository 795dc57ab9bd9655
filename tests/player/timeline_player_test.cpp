// The player on a real llvmpipe context, one table of its presentations by its cost means: each
// run plays to the end and shows the scene in the drawable, and the drawing size answers to the
// means' own measure of a frame only. The page's paths (straight into a canvas that a smaller size
// shrinks, its frames timed by the animation frame or the GPU's disjoint-checked timer) run here
// in seconds, beside the watch's.
#include "player/timeline_player.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "gl/player_functions.hpp"
#include "sdl/event_loop.hpp"
#include "support/gl_context.hpp"

namespace brelvik::player {
namespace {

using Means = FrameCostSource::Means;
using Kind = Presentation::Kind;
using Clock = std::chrono::steady_clock;

constexpr double thirty_hz = 1000.0 / 30.0;
// Every run starts here on the timeline and ends at its last frame, at 30 s.
constexpr float from_ms = 5000.0f;
const std::vector<long> frame_elapsed_ms = {5000, 6000, 7000, 8000, 9000, 10000, 30000};

// A platform with each of the three times that a cost means may read scripted apart: frame k
// begins (its animation frame's time) at k x began_every_ms, its drawing is done draw_ms after
// that, and it is presented at k x present_every_ms + draw_ms; the clock read for its elapsed time
// says frame_elapsed_ms[k]. It is the page's kind: its drawable takes the drawing size.
struct ScriptedPlatform {
    long began_every_ms;
    long draw_ms;
    long present_every_ms;
    // A player with a cost source reads the clock once more, after each present.
    bool reads_present_time;
    DrawingSize drawable = {16, 9};
    std::size_t frame = 0;
    bool pumped = false;
    bool presented = false;
    bool present_read = false;
    int presents = 0;
    std::vector<DrawingSize> resized = {};
    // The drawable's bottom-left pixel at each present.
    std::vector<std::uint32_t> corners = {};

    static Clock::time_point at(long ms) {
        return Clock::time_point(std::chrono::milliseconds(1'000'000 + ms));
    }
    void next_frame_if_presented() {
        if (!presented) return;
        ++frame;
        pumped = presented = present_read = false;
    }
    Clock::time_point now() {
        if (presented && reads_present_time && !present_read) {
            present_read = true;
            return at(static_cast<long>(frame) * present_every_ms + draw_ms);
        }
        next_frame_if_presented();
        if (pumped) return at(static_cast<long>(frame) * began_every_ms + draw_ms);
        return at(frame_elapsed_ms.at(frame) - static_cast<long>(from_ms));
    }
    Clock::time_point frame_began() {
        next_frame_if_presented();
        return at(static_cast<long>(frame) * began_every_ms);
    }
    template <typename Handler>
    void pump(Handler&&) {
        pumped = true;
    }
    DrawingSize drawable_size() const { return drawable; }
    void present() {
        presented = true;
        ++presents;
        std::uint8_t pixel[4] = {};
        gl::player_api.glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        gl::player_api.glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        corners.push_back(std::uint32_t{pixel[0]} << 16 | std::uint32_t{pixel[1]} << 8 | pixel[2]);
    }
    void set_title(const std::string&) {}
    // As the page's canvas: the viewport follows the drawable.
    void resize_drawable(DrawingSize size) {
        resized.push_back(size);
        gl::api.glViewport(0, 0, size.width, size.height);
    }
};
static_assert(TimedFramePlatform<ScriptedPlatform> && ResizableFramePlatform<ScriptedPlatform>);

// The colours of the two scenes below, as the drawable's pixels show them.
constexpr std::uint32_t balls_shown = 0x40bf80;
constexpr std::uint32_t fractals_shown = 0xffbf80;

// A scene that costs the GPU next to nothing, so that the GPU's timer reads a frame in time however
// busy the machine is: a clear of the bound framebuffer in its colour.
struct ClearScene {
    float red;
    void draw(float, float, float) const {
        gl::player_api.glClearColor(red, 0.75f, 0.5f, 1.0f);
        gl::api.glClear(GL_COLOR_BUFFER_BIT);
        gl::player_api.glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    }
};

class TimelinePlayerTest : public testing::GlTest {
protected:
    void SetUp() override { testing::use_prepared_drawing(); }
    void TearDown() override {
        // The next test finds the drawing as prepared: the window bound, the frame's viewport.
        gl::player_api.glBindFramebuffer(GL_FRAMEBUFFER, 0);
        gl::api.glViewport(0, 0, frame_width, frame_height);
    }
};

TEST_F(TimelinePlayerTest, EachPresentationWithEachMeansPlaysToTheEndAndSizesByItsOwnMeasure) {
    struct Case {
        const char* what;
        std::optional<Means> means;  // none: every frame at the full size
        bool timer_can_be_disjoint;
        long began_every_ms;
        long draw_ms;
        long present_every_ms;
        bool full_size;
    };
    // Late is 100 ms, three intervals of a 30 Hz display; in time is an interval, or a drawing of
    // 2 ms. The GPU's timer reads what llvmpipe spends on a clear, a fraction of an interval.
    const Case cases[] = {
        {"at the full size, every measure late", std::nullopt, false, 100, 100, 100, true},
        {"by a fence, the drawing late", Means::fence, false, 33, 100, 33, false},
        {"by a fence, only the frames and presents late", Means::fence, false, 100, 2, 100, true},
        {"by the display's pace, the presents late", Means::display_paced, false, 33, 2, 100,
         false},
        {"by the display's pace, only the frames and drawing late", Means::display_paced, false,
         100, 100, 33, true},
        {"by animation frames, the frames late", Means::animation_frames, false, 100, 2, 33, false},
        {"by animation frames, only the drawing and presents late", Means::animation_frames, false,
         33, 100, 100, true},
        {"by the GPU's timer, every other measure late", Means::gpu_timer, false, 100, 100, 100,
         true},
        {"by the page's timer, every other measure late", Means::gpu_timer, true, 100, 100, 100,
         true},
    };
    const ClearScene balls{0.25f};
    const ClearScene fractals{1.0f};
    for (const Kind kind : {Kind::direct, Kind::scaled}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(kind == Kind::direct ? "direct, " : "scaled, ") + c.what);
            // The drawable is black before each run.
            gl::player_api.glBindFramebuffer(GL_FRAMEBUFFER, 0);
            gl::api.glClear(GL_COLOR_BUFFER_BIT);
            PlayerSettings settings{.presentation = kind};
            if (c.means) {
                settings.display_interval_ms = thirty_hz;
                settings.means = *c.means;
                settings.timer_can_be_disjoint = c.timer_can_be_disjoint;
            }
            TimelinePlayer player(balls, fractals, settings);
            EXPECT_EQ(player.samples() > 0, kind == Kind::scaled);
            ScriptedPlatform platform{c.began_every_ms, c.draw_ms, c.present_every_ms,
                                      c.means.has_value()};
            player.start_at(platform, from_ms);
            sdl::EventLoop::run(platform, player);

            EXPECT_EQ(platform.presents, static_cast<int>(frame_elapsed_ms.size()));
            // A scaled frame has the target's 1920 x 1080 samples averaged, which a busy llvmpipe
            // (or one drawing on the calling thread) was seen to time at more than an interval:
            // there the timer's verdict is the GPU's own, which no script sets.
            const bool gpus_verdict = c.means == Means::gpu_timer && kind == Kind::scaled;
            if (!gpus_verdict) {
                EXPECT_EQ(player.drawing_size() == full_drawing_size, c.full_size)
                    << player.drawing_size().width << " x " << player.drawing_size().height;
            }
            // Only a canvas drawn straight into takes the drawing size, every frame's.
            const bool resizes = kind == Kind::direct && c.means.has_value();
            EXPECT_EQ(platform.resized.size(), resizes ? frame_elapsed_ms.size() : 0u);
            if (resizes && !platform.resized.empty()) {
                EXPECT_EQ(platform.resized.back(), player.drawn_size());
            }
            // Each frame's scene reached the drawable's corner: the balls, then the fractals at the
            // end.
            std::vector<std::uint32_t> shown(frame_elapsed_ms.size() - 1, balls_shown);
            shown.push_back(fractals_shown);
            EXPECT_EQ(platform.corners, shown);
        }
    }
}

}  // namespace
}  // namespace brelvik::player
