// The timeline's decisions, driven by a fake clock and fake events.
#include "timeline.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "diagnostics/fatal_error.hpp"
#include "player/timeline_player.hpp"

// The loop of the platform layer that the tests are built for.
#ifdef _WIN32
#include "win32/event_loop.hpp"
#else
#include "sdl/event_loop.hpp"
#endif

namespace brelvik {
namespace {

#ifdef _WIN32
using LayerLoop = win32::EventLoop;
#else
using LayerLoop = sdl::EventLoop;
#endif

using namespace std::chrono_literals;

// elapsed_ms truncates to whole milliseconds. For example, 1,999,999 ns gives 1 and 30,000,000,001
// ns gives 30000. An hour plus 250 ms plus 999 µs gives 3600250, which a float holds exactly.
TEST(ElapsedTime, CountsWholeMillisecondsAndDropsTheRest) {
    struct Case {
        std::chrono::nanoseconds since_start;
        float expected;
    };
    const Case cases[] = {
        {0ns, 0.0f},
        {999'999ns, 0.0f},
        {1'000'000ns, 1.0f},
        {1'999'999ns, 1.0f},
        {11'999'999'999ns, 11999.0f},
        {12'000'000'000ns, 12000.0f},
        {29'999'999'999ns, 29999.0f},
        {30'000'000'001ns, 30000.0f},
        {3600s + 250ms + 999us, 3600250.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(elapsed_ms(c.since_start), c.expected) << c.since_start.count() << " ns";
    }
}

// A negative difference throws FatalError rather than yielding a negative time.
TEST(ElapsedTime, ADifferenceBeforeTheStartIsFatal) { EXPECT_THROW(elapsed_ms(-1ns), FatalError); }

// Below 12000 ms the scene is balls, with scene time equal to the elapsed time. From 12000 on it
// is fractals, with 12000 subtracted: 29999 gives 17999 and 100000 gives 88000.
TEST(SceneFor, SwitchesFromBallsToFractalsAtTwelveSeconds) {
    struct Case {
        float elapsed;
        SceneKind scene;
        float scene_ms;
    };
    const Case cases[] = {
        {0.0f, SceneKind::balls, 0.0f},
        {11999.0f, SceneKind::balls, 11999.0f},
        {12000.0f, SceneKind::fractals, 0.0f},
        {29999.0f, SceneKind::fractals, 17999.0f},
        {30000.0f, SceneKind::fractals, 18000.0f},
        {100000.0f, SceneKind::fractals, 88000.0f},
    };
    for (const Case& c : cases) {
        const SceneTime frame = scene_for(c.elapsed);
        EXPECT_EQ(frame.scene, c.scene) << c.elapsed;
        EXPECT_EQ(frame.scene_ms, c.scene_ms) << c.elapsed;
    }
}

// A platform whose clock returns scripted readings (in milliseconds since its epoch) and whose
// pump delivers scripted events; it records what each frame did.
struct FakePlatform {
    // Clock readings handed out in order; once they run out, the last one repeats.
    std::vector<std::chrono::nanoseconds> readings;
    // The events handed out by each pump call, indexed by how many pumps came before; later pumps
    // deliver nothing.
    std::vector<std::vector<WindowEvent>> events_per_frame;
    std::size_t next_reading = 0;
    std::size_t pumps = 0;
    // present and both fake scenes append to this one log, so it records their calls interleaved
    // in call order.
    std::vector<std::string> log;

    std::chrono::steady_clock::time_point now() {
        // Clamping the index to the last reading lets the loop read the clock any number of times
        // after the script ends.
        const auto reading = readings.at(std::min(next_reading, readings.size() - 1));
        ++next_reading;
        return std::chrono::steady_clock::time_point(reading);
    }
    template <typename Handler>
    void pump(Handler&& handler) {
        if (pumps < events_per_frame.size()) {
            for (WindowEvent event : events_per_frame[pumps]) handler(event);
        }
        ++pumps;
    }
    void present() { log.push_back("present"); }
    // Always full_drawing_size, which the expected logs show as 1920x1080.
    DrawingSize drawable_size() const { return full_drawing_size; }
    void set_title(const std::string&) {}
};

struct FakeScene {
    std::string name;
    std::vector<std::string>* log;
    // Time and size are truncated to ints for the log, giving entries such as "balls 11999
    // 1920x1080".
    void draw(float ms, float width, float height) const {
        log->push_back(name + " " + std::to_string(static_cast<int>(ms)) + " " +
                       std::to_string(static_cast<int>(width)) + "x" +
                       std::to_string(static_cast<int>(height)));
    }
    void write_parameters_after(float ms) const {
        log->push_back(name + " parameters after " + std::to_string(static_cast<int>(ms)));
    }
};

// The platform is taken by value, so the scenes point at this copy's log, and that log is returned
// once the loop has ended.
std::vector<std::string> play(FakePlatform platform) {
    FakeScene balls{"balls", &platform.log};
    FakeScene fractals{"fractals", &platform.log};
    // The demo's player, driven by the platform layer's loop.
    player::TimelinePlayer player(balls, fractals);
    LayerLoop::run(platform, player);
    return platform.log;
}

// Readings: the start, the first loop test, then one per frame.
std::vector<std::chrono::nanoseconds> readings_ms(std::initializer_list<long> frame_ms) {
    // Two readings at 5 s serve as the start and the first loop test. Each frame then reads 5 s
    // plus its own time, so frame times come out relative to the start.
    std::vector<std::chrono::nanoseconds> readings{5s, 5s};
    for (long ms : frame_ms) readings.push_back(5s + std::chrono::milliseconds(ms));
    return readings;
}

// Frames at 0, 11999, 12000, 29999 and 30000 ms are drawn and presented. 30000 is the first frame
// at thirty seconds, so the loop ends after it and the 31000 reading is never drawn.
TEST(PlayTimeline, DrawsEachFrameWithItsSceneAndEndsAfterTheFirstFrameAtThirtySeconds) {
    FakePlatform platform;
    platform.readings = readings_ms({0, 11999, 12000, 29999, 30000, 31000});
    const std::vector<std::string> expected = {
        "balls 0 1920x1080",        "present", "balls 11999 1920x1080",    "present",
        "fractals 0 1920x1080",     "present", "fractals 17999 1920x1080", "present",
        "fractals 18000 1920x1080", "present",
    };
    EXPECT_EQ(play(platform), expected);
}

// The close request comes in the second pump. The frame after that pump is drawn as fractals at
// 88000 ms whatever the clock reads, it is presented, and then the loop ends. This holds from
// either scene.
TEST(PlayTimeline, ACloseRequestInEitherPhaseDrawsOneFractalsFrameAt88000ThenEnds) {
    struct Case {
        std::initializer_list<long> frame_ms;
        const char* first_frame;
    };
    const Case cases[] = {{{0, 500, 516}, "balls 0 1920x1080"},
                          {{12000, 20000, 20016}, "fractals 0 1920x1080"}};
    for (const Case& c : cases) {
        FakePlatform platform;
        platform.readings = readings_ms(c.frame_ms);
        platform.events_per_frame = {{}, {WindowEvent::other, WindowEvent::close_request}};
        const std::vector<std::string> expected = {c.first_frame, "present",
                                                   "fractals 88000 1920x1080", "present"};
        EXPECT_EQ(play(platform), expected) << c.first_frame;
    }
}

// Three close requests and an other event in the first pump yield a single 88000 frame, not three.
TEST(PlayTimeline, SeveralCloseRequestsInOnePumpActAsOne) {
    FakePlatform platform;
    platform.readings = readings_ms({100, 200, 300});
    platform.events_per_frame = {{WindowEvent::close_request, WindowEvent::close_request,
                                  WindowEvent::other, WindowEvent::close_request}};
    const std::vector<std::string> expected = {"fractals 88000 1920x1080", "present"};
    EXPECT_EQ(play(platform), expected);
}

// Three hundred other events in each of the first two pumps leave the frames exactly as the clock
// alone decides: 13000 becomes fractals 1000, and 30500 is fractals 18500 and ends the loop.
TEST(PlayTimeline, OtherEventsChangeNothing) {
    FakePlatform platform;
    platform.readings = readings_ms({100, 13000, 30500});
    platform.events_per_frame = {std::vector<WindowEvent>(300, WindowEvent::other),
                                 std::vector<WindowEvent>(300, WindowEvent::other)};
    const std::vector<std::string> expected = {"balls 100 1920x1080",      "present",
                                               "fractals 1000 1920x1080",  "present",
                                               "fractals 18500 1920x1080", "present"};
    EXPECT_EQ(play(platform), expected);
}

// The start is read at 3600 s, so the frame read at 3630 s is 30000 ms in. That frame is fractals
// at 18000, the only one drawn.
TEST(PlayTimeline, TheStartIsReadAfterConstructionSoTheFirstFrameIsNearZero) {
    // The platform's epoch is far from zero; what counts is the difference to the first reading.
    FakePlatform platform;
    platform.readings = {3600s, 3600s, 3600s + 30s};
    const std::vector<std::string> expected = {"fractals 18000 1920x1080", "present"};
    EXPECT_EQ(play(platform), expected);
}

// A still writes the parameters of the frame one refresh earlier in the same scene without drawing
// it, or puts back the initial values of the still's scene when that frame is in the other scene
// or there is none; then it draws the still, at the size given.
TEST(DrawStill, PreparesTheFrameBeforeThenDrawsTheStill) {
    struct Case {
        float at_ms;
        double refresh_hz;
        std::vector<std::string> expected;
    };
    // At 60 Hz one interval is about 16.67 ms. The 12016 row needs a restore because one interval
    // earlier, about 11999.3, is still balls. At 12017 the earlier frame falls just inside
    // fractals. At 30 Hz the earlier frame moves back about 33 ms, logged as 7967.
    const Case cases[] = {
        {0.0f, 60.0, {"restore balls", "balls 0 480x270"}},
        {16.0f, 60.0, {"balls parameters after 0", "balls 16 480x270"}},
        {6000.0f, 60.0, {"balls parameters after 5983", "balls 6000 480x270"}},
        {11983.0f, 60.0, {"balls parameters after 11966", "balls 11983 480x270"}},
        {12000.0f, 60.0, {"restore fractals", "fractals 0 480x270"}},
        {12016.0f, 60.0, {"restore fractals", "fractals 16 480x270"}},
        {12017.0f, 60.0, {"fractals parameters after 0", "fractals 17 480x270"}},
        {20000.0f, 60.0, {"fractals parameters after 7983", "fractals 8000 480x270"}},
        {20000.0f, 30.0, {"fractals parameters after 7967", "fractals 8000 480x270"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> log;
        FakeScene balls{"balls", &log};
        FakeScene fractals{"fractals", &log};
        draw_still(
            c.at_ms, balls, fractals,
            [&log](SceneKind scene) {
                log.push_back(scene == SceneKind::balls ? "restore balls" : "restore fractals");
            },
            c.refresh_hz, DrawingSize{480, 270});
        EXPECT_EQ(log, c.expected) << c.at_ms << " ms at " << c.refresh_hz << " Hz";
    }
    // The defaults the demo assumes: 60 Hz and an interval of 1000/60 ms, about 16.67.
    EXPECT_EQ(assumed_display_hz, 60.0);
    EXPECT_EQ(assumed_display_interval_ms, 1000.0 / 60.0);
}

}  // namespace
}  // namespace brelvik
