// The preview's clock and title: seeks, frame steps, the loop at the end, speed and its bounds.
#include "preview/preview_clock.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "preview/preview_title.hpp"

namespace brelvik::preview {
namespace {

// A case starts a fresh clock at start_ms, runs steps on it, and compares shown_ms() exactly with
// the expected value.
struct ClockCase {
    const char* name;
    double start_ms;
    bool playing;
    std::function<void(PreviewClock&)> steps;
    float shown_ms;
};

// Frames are at 60 per second and a frame's ms is n·1000/60 rounded: frame 1201 is 20016.67, shown
// 20017, and frame 1799 is 29983; frame 1800 would be 30000, past the last millisecond 29999.
TEST(PreviewClock, LandsOnTheExpectedMillisecond) {
    const std::vector<ClockCase> cases = {
        {"three seconds forward", 20000, false,
         [](PreviewClock& c) {
             for (int i = 0; i < 3; ++i) c.seek_by(1000);
         },
         23000},
        {"one frame forward shows the capture's frame 1201", 20000, false,
         [](PreviewClock& c) { c.step_frame(1); }, 20017},
        {"two frames forward from 0 show frame 2, not 2 x 17", 0, false,
         [](PreviewClock& c) {
             // Stepping goes by frame number, not by adding 17 ms: frame 2 is 33.33, shown 33.
             c.step_frame(1);
             c.step_frame(1);
         },
         33},
        {"a frame back from 0 stays at 0", 0, false, [](PreviewClock& c) { c.step_frame(-1); }, 0},
        {"a frame back from the last millisecond is frame 1799", 29999, false,
         [](PreviewClock& c) { c.step_frame(-1); }, 29983},
        {"no frame 1800 within the demo: a step forward from 1799 stays", 29983, false,
         [](PreviewClock& c) { c.step_frame(1); }, 29983},
        {"from between two frames, forward is the next one", 12345.6, false,
         [](PreviewClock& c) { c.step_frame(1); }, 12350},
        {"from between two frames, back is the one before", 12345.6, false,
         [](PreviewClock& c) { c.step_frame(-1); }, 12333},
        {"paused after 70.4 ms of play, two back are frames 4 and 3", 0, true,
         [](PreviewClock& c) {
             // At 70.4 ms the frame before is 4 (66.67, shown 67), so two steps back land on frame
             // 3 at 50.
             c.advance(70.4);
             c.toggle_playing();
             c.step_frame(-1);
             c.step_frame(-1);
         },
         50},
        {"a step back from a frame is the one before it", 20017, false,
         [](PreviewClock& c) { c.step_frame(-1); }, 20000},
        {"a second forward near the end stops at the last millisecond", 29500, false,
         [](PreviewClock& c) { c.seek_by(1000); }, 29999},
        {"paused, time does not pass", 5000, false, [](PreviewClock& c) { c.advance(700); }, 5000},
        {"playing, real time passes", 5000, true, [](PreviewClock& c) { c.advance(700); }, 5700},
        {"playing past the end starts again at 0", 29900, true,
         [](PreviewClock& c) { c.advance(300); }, 200},
        {"the last half millisecond before the end shows 0, not 30000", 29999, true,
         [](PreviewClock& c) { c.advance(0.7); }, 0},
        {"at twice the speed", 1000, true,
         [](PreviewClock& c) {
             c.faster();
             c.advance(500);
         },
         2000},
        {"speed stops at a quarter", 1000, true,
         [](PreviewClock& c) {
             for (int i = 0; i < 5; ++i) c.slower();
             c.advance(1000);
         },
         1250},
        {"speed stops at four", 1000, true,
         [](PreviewClock& c) {
             for (int i = 0; i < 5; ++i) c.faster();
             c.advance(1000);
         },
         5000},
        {"a start past the end is clamped", 40000, false, [](PreviewClock&) {}, 29999},
        {"a loop region keeps playing within it", 14000, true,
         [](PreviewClock& c) {
             // The loop's end millisecond belongs to the loop, so its span is 2501 ms: 14500 plus
             // 600 is 15100, and (15100−12000) mod 2501 is 599, giving 12599.
             c.seek_to(12000);
             c.set_loop_start();
             c.seek_to(14500);
             c.set_loop_end();
             c.advance(600);
         },
         12599},
        {"an end set before the start swaps the two", 20000, true,
         [](PreviewClock& c) {
             c.set_loop_start();
             c.seek_to(18000);
             c.set_loop_end();
             c.seek_to(19900);
             // Swapped to 18000–20000, a span of 2001 ms: 19900 plus 200 is 20100, and 2100 mod
             // 2001 is 99, giving 18099.
             c.advance(200);
         },
         18099},
        {"a start alone loops from it to the end of the demo", 20000, true,
         [](PreviewClock& c) {
             c.set_loop_start();
             c.seek_to(29900);
             // The end falls back to 29999, a span of 10000 ms: 30200 lands 200 past the start.
             c.advance(300);
         },
         20200},
        {"played from outside the region, it jumps to the start at the region's end", 5000, true,
         [](PreviewClock& c) {
             c.seek_to(12000);
             c.set_loop_start();
             c.seek_to(13000);
             c.set_loop_end();
             c.seek_to(20000);
             // At 20100 the clock is past the region's end of 13000, so it lands on the start
             // itself, not on start plus the overrun.
             c.advance(100);
         },
         12000},
        {"a cleared region plays through", 12000, true,
         [](PreviewClock& c) {
             c.set_loop_start();
             c.seek_to(12500);
             c.set_loop_end();
             c.clear_loop();
             // The clock stood at 12500 when the end was set, so 1000 ms later it shows 13500.
             c.advance(1000);
         },
         13500},
    };
    for (const ClockCase& test : cases) {
        PreviewClock clock(test.start_ms, test.playing);
        test.steps(clock);
        EXPECT_EQ(clock.shown_ms(), test.shown_ms) << test.name;
    }
}

TEST(FrameMeter, CountsTheFramesOfTheLastSecondAndTheirMeanTime) {
    using namespace std::chrono_literals;
    FrameMeter meter;
    // A zero time_point as the origin; every moment is built from it, so no real clock is read.
    const FrameMeter::Clock::time_point start{};
    // An empty meter has no rate.
    EXPECT_FALSE(meter.rate(start));
    for (int frame = 0; frame < 20; ++frame) {
        const auto begun = start + frame * 100ms;
        meter.frame(begun, begun + (frame < 10 ? 40ms : 60ms));
    }
    // The frames that ended within the second before the last one: the ten of 60 ms.
    const auto rate = meter.rate(start + 1960ms);
    ASSERT_TRUE(rate);
    EXPECT_EQ(rate->frames, 10);
    EXPECT_DOUBLE_EQ(rate->mean_ms, 60.0);
    // The last frame ended at 1960 ms, more than a second before 10 s.
    EXPECT_FALSE(meter.rate(start + 10s)) << "nothing drawn for a while";
}

TEST(PreviewTitle, TellsTimeSceneStateSpeedLoopRateAndFailingFiles) {
    PreviewClock clock(20000, false);
    const FrameRate rate{14, 68.4};
    // 20000 ms shows fractals, as 14500 does later, while 1234 and 11999 show balls.
    EXPECT_EQ(preview_title(clock, rate, {}), "Brelvik preview — 20.000 s — fractals — paused")
        << "the rate only while playing";
    clock.seek_to(1234.4);
    clock.toggle_playing();
    clock.slower();
    // One slower halves the speed, shown as 0.5×; at 1× no speed is written.
    EXPECT_EQ(preview_title(clock, std::nullopt, {}),
              "Brelvik preview — 1.234 s — balls — playing — 0.5×");
    clock.faster();
    clock.faster();
    // Two faster from 0.5× make 2×; the mean of 68.4 ms is shown as 68, and one failing file takes
    // "does not build".
    EXPECT_EQ(preview_title(clock, rate, {"tav-balls.frag"}),
              "Brelvik preview — 1.234 s — balls — playing — 2× — 14 fps, 68 ms — tav-balls.frag "
              "does not build");
    PreviewClock looping(12000, false);
    looping.set_loop_start();
    looping.seek_to(14500);
    looping.set_loop_end();
    EXPECT_EQ(preview_title(looping, rate, {}),
              "Brelvik preview — 14.500 s — fractals — paused — loop 12.000–14.500 s");
    // Two failing files are joined by a comma and take "do not build".
    EXPECT_EQ(preview_title(PreviewClock(11999, false), std::nullopt,
                            {"triangle.vert", "tav-balls.frag"}),
              "Brelvik preview — 11.999 s — balls — paused — triangle.vert, tav-balls.frag do not "
              "build");
}

}  // namespace
}  // namespace brelvik::preview
