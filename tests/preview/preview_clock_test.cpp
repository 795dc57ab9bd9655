// The preview's clock and title: seeks, frame steps, the loop at the end, speed and its bounds.
#include "preview_clock.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "preview_title.hpp"

namespace brelvik::preview {
namespace {

struct ClockCase {
    const char* name;
    double start_ms;
    bool playing;
    std::function<void(PreviewClock&)> steps;
    float shown_ms;
};

TEST(PreviewClock, LandsOnTheExpectedMillisecond) {
    const double frame = 1000.0 / 60.0;
    const std::vector<ClockCase> cases = {
        {"three seconds forward", 20000, false,
         [](PreviewClock& c) {
             for (int i = 0; i < 3; ++i) c.seek_by(1000);
         },
         23000},
        {"one frame forward shows the capture's frame 1201", 20000, false,
         [&](PreviewClock& c) { c.seek_by(frame); }, 20017},
        {"two frames forward from 0 show frame 2, not 2 x 17", 0, false,
         [&](PreviewClock& c) {
             c.seek_by(frame);
             c.seek_by(frame);
         },
         33},
        {"a frame back from 0 stays at 0", 0, false, [&](PreviewClock& c) { c.seek_by(-frame); },
         0},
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
    };
    for (const ClockCase& test : cases) {
        PreviewClock clock(test.start_ms, test.playing);
        test.steps(clock);
        EXPECT_EQ(clock.shown_ms(), test.shown_ms) << test.name;
    }
}

TEST(PreviewTitle, TellsTimeSceneStateSpeedAndFailingFiles) {
    PreviewClock clock(20000, false);
    EXPECT_EQ(preview_title(clock, {}), "Brelvik preview — 20.000 s — fractals — paused");
    clock.seek_to(1234.4);
    clock.toggle_playing();
    clock.slower();
    EXPECT_EQ(preview_title(clock, {}), "Brelvik preview — 1.234 s — balls — playing — 0.5×");
    clock.faster();
    clock.faster();
    EXPECT_EQ(preview_title(clock, {"tav-balls.frag"}),
              "Brelvik preview — 1.234 s — balls — playing — 2× — tav-balls.frag does not build");
    EXPECT_EQ(preview_title(PreviewClock(11999, false), {"triangle.vert", "tav-balls.frag"}),
              "Brelvik preview — 11.999 s — balls — paused — triangle.vert, tav-balls.frag do not "
              "build");
}

}  // namespace
}  // namespace brelvik::preview
