// The watch mode on a real offscreen context, driven by a scripted clock and scripted events.
#include "watch/watch_mode.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "diagnostics/fatal_error.hpp"
#include "sdl/event_loop.hpp"
#include "support/gl_context.hpp"
#include "watch/watch_event.hpp"

namespace brelvik::watch {
namespace {

using namespace std::chrono_literals;

// Readings of the clock in milliseconds (the start, the first loop test, then one per frame),
// the events of each frame's pump, and what the watch made of each frame.
struct ScriptedPlatform {
    std::vector<long> readings_ms;
    std::vector<std::vector<WindowEvent>> events_per_frame = {};
    std::size_t next_reading = 0;
    std::size_t pumps = 0;
    int presents = 0;
    std::vector<std::string> titles = {};
    DrawingSize window = {64, 36};
    // With read_corners, the window's bottom-left 16 x 16 pixels at each present.
    bool read_corners = false;
    std::vector<std::vector<std::uint8_t>> corners = {};

    std::chrono::steady_clock::time_point now() {
        const long ms = readings_ms.at(std::min(next_reading, readings_ms.size() - 1));
        ++next_reading;
        return std::chrono::steady_clock::time_point(std::chrono::milliseconds(ms));
    }
    template <typename Handler>
    void pump(Handler&& handler) {
        if (pumps < events_per_frame.size()) {
            for (const WindowEvent event : events_per_frame[pumps]) handler(event);
        }
        ++pumps;
    }
    DrawingSize drawable_size() const { return window; }
    void present() {
        ++presents;
        if (!read_corners) return;
        std::vector<std::uint8_t> pixels(16 * 16 * 4);
        gl::player_api.glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        gl::player_api.glReadPixels(0, 0, 16, 16, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        corners.push_back(pixels);
    }
    void set_title(const std::string& title) { titles.push_back(title); }
};

// Each frame reads the clock three times more than the timeline does: before its drawing, when
// the drawing is done and after the present, for the drawing size. These readings give every
// frame the same time at all four.
std::vector<long> frames_at(std::initializer_list<long> frame_ms) {
    std::vector<long> readings{5000, 5000};
    for (const long ms : frame_ms) readings.insert(readings.end(), 4, 5000 + ms);
    return readings;
}

// A run of the watch from 0, by the SDL layer's loop, as brelvik-preview --watch plays it.
void play(WatchMode& watch, ScriptedPlatform& platform) {
    watch.player().rewind();
    sdl::EventLoop::run(platform, watch.player());
}

class WatchModeTest : public testing::GlTest {
protected:
    tavolune::ShaderFolder folder_{std::filesystem::path(BRELVIK_SOURCE_DIR) /
                                   "src/tavolune/shaders"};
};

TEST_F(WatchModeTest, PlaysTheTimelineOnceAndEndsAfterTheFirstFrameAtThirtySeconds) {
    WatchMode watch(folder_, 1000.0 / 60.0);
    EXPECT_EQ(watch.player().samples(), gl_toolkit::largest_sample_count());
    ScriptedPlatform platform{frames_at({1000, 11999, 12000, 29999, 30000, 31000})};
    play(watch, platform);
    EXPECT_EQ(platform.presents, 5);
    ASSERT_EQ(platform.titles.size(), 5u);
    EXPECT_EQ(platform.titles[0].rfind("Brelvik — 1.000 s — balls — playing", 0), 0u)
        << platform.titles[0];
    EXPECT_EQ(platform.titles[1].rfind("Brelvik — 11.999 s — balls", 0), 0u) << platform.titles[1];
    EXPECT_EQ(platform.titles[2].rfind("Brelvik — 12.000 s — fractals", 0), 0u)
        << platform.titles[2];
    EXPECT_EQ(platform.titles[4].rfind("Brelvik — 30.000 s — fractals", 0), 0u)
        << platform.titles[4];
}

// The end keys (Escape, Q) and the close request are the demo's close request: the frame in progress is drawn
// and shown, then the watch ends. Any other event changes nothing.
TEST_F(WatchModeTest, EscapeQAndTheCloseRequestEndItAfterTheFrameInProgress) {
    struct Case {
        WindowEvent event;
        int presents;
    };
    const Case cases[] = {
        {WindowEvent::end_key, 2},
        {WindowEvent::close_request, 2},
        {WindowEvent::other, 4},
    };
    WatchMode watch(folder_, 1000.0 / 60.0);
    for (const Case& c : cases) {
        ScriptedPlatform platform{frames_at({1000, 2000, 3000, 30000}), {{}, {c.event}}};
        play(watch, platform);
        EXPECT_EQ(platform.presents, c.presents) << static_cast<int>(c.event);
    }
    EXPECT_EQ(timeline_event(WindowEvent::end_key), WindowEvent::close_request);
    EXPECT_EQ(timeline_event(WindowEvent::close_request), WindowEvent::close_request);
    EXPECT_EQ(timeline_event(WindowEvent::other), WindowEvent::other);
}

TEST_F(WatchModeTest, ASlowFrameStepsTheDrawingSizeDownAndTheTitleSaysSo) {
    WatchMode watch(folder_, 1000.0 / 60.0);
    EXPECT_EQ(watch.player().drawing_size(), full_drawing_size);
    // Each frame's drawing takes 100 ms by this clock: far beyond a 60 Hz display's interval.
    const std::vector<long> readings{0, 0, 0, 0, 100, 100, 100, 100, 200, 200, 30000, 30000};
    ScriptedPlatform platform{readings};
    play(watch, platform);
    EXPECT_NE(watch.player().drawing_size(), full_drawing_size);
    EXPECT_NE(platform.titles.back().find(" — drawn at "), std::string::npos)
        << platform.titles.back();
    WatchMode whole(folder_, 1000.0 / 60.0, true);
    ScriptedPlatform again{readings};
    play(whole, again);
    EXPECT_EQ(whole.player().drawing_size(), full_drawing_size);
}

TEST_F(WatchModeTest, ASwapThatWaitsForTheBlankDoesNotStepTheDrawingSizeDown) {
    WatchMode watch(folder_, 1000.0 / 60.0);
    // Each frame's drawing is done 2 ms after it began by this clock, and its swap returns 17 ms
    // later, as one with vsync does: every frame lasts more than the interval.
    std::vector<long> readings{0, 0};
    for (long frame = 0; frame < 6; ++frame) {
        const long begun = frame * 19;
        readings.insert(readings.end(), {begun, begun, begun + 2, begun + 19});
    }
    readings.insert(readings.end(), 4, 30000);
    ScriptedPlatform platform{readings};
    play(watch, platform);
    EXPECT_EQ(platform.presents, 7);
    EXPECT_EQ(watch.player().drawing_size(), full_drawing_size);
}

// A frame at the full size in a window of that size skips the scaled blit: the window shows the
// same pixels as through it (the test context's window holds the bottom-left corner of the frame).
TEST_F(WatchModeTest, AFullSizeFrameInAWindowOfItsSizeIsThePictureOfTheScaledWay) {
    gl::player_api.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GLint window_sample_buffers = 0;
    gl::player_api.glGetIntegerv(GL_SAMPLE_BUFFERS, &window_sample_buffers);
    if (window_sample_buffers != 0) GTEST_SKIP() << "the test context's window has samples";
    WatchMode watch(folder_, 1000.0 / 60.0, true);
    ASSERT_GT(watch.player().samples(), 0);
    // The balls at 6 s, whose background reaches the corner.
    const auto corner_shown = [&](DrawingSize window) {
        gl::player_api.glBindFramebuffer(GL_FRAMEBUFFER, 0);
        gl::player_api.glClearColor(0.5f, 0.25f, 0.75f, 1.0f);
        gl::api.glClear(GL_COLOR_BUFFER_BIT);
        gl::player_api.glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        ScriptedPlatform platform{frames_at({6000, 30000})};
        platform.window = window;
        platform.read_corners = true;
        play(watch, platform);
        return platform.corners.at(0);
    };
    // One column wider, the frame is scaled into the window's left 1920 columns, a bar beside.
    const std::vector<std::uint8_t> scaled = corner_shown({1921, 1080});
    const std::vector<std::uint8_t> straight = corner_shown(full_drawing_size);
    EXPECT_EQ(straight, scaled);
    // Not the colour cleared before, and not black: the balls' background was shown.
    EXPECT_FALSE(straight[0] == 128 && straight[1] == 64 && straight[2] == 191);
    EXPECT_GT(int{straight[0]} + straight[1] + straight[2], 0);
}

TEST_F(WatchModeTest, AShaderThatDoesNotBuildIsTheDemosFatalErrorBeforeAnyPicture) {
    const std::filesystem::path scratch =
        std::filesystem::temp_directory_path() / ("brelvik-watch-" + std::to_string(::getpid()));
    std::filesystem::create_directories(scratch);
    for (const char* name : {"tav-fractals.frag", "tav-balls.frag", "triangle.vert"})
        std::filesystem::copy_file(folder_.path_of(name), scratch / name,
                                   std::filesystem::copy_options::overwrite_existing);
    {
        std::ofstream(scratch / "tav-balls.frag") << "#version 330\nout vec4 c;\nvoid main() { c = ; }\n";
    }
    try {
        WatchMode watch(tavolune::ShaderFolder(scratch), 1000.0 / 60.0);
        ADD_FAILURE() << "a broken balls shader was taken";
    } catch (const FatalError& error) {
        EXPECT_NE(std::string(error.what()).find("tav-balls.frag"), std::string::npos)
            << error.what();
    }
    std::filesystem::remove_all(scratch);
}

}  // namespace
}  // namespace brelvik::watch
