// The real demo binary under Xvfb and a window manager: its window, its input and its ends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/close_request.hpp"
#include "support/demo_harness.hpp"

namespace brelvik {
namespace {

using namespace std::chrono_literals;
using testing::ChildProcess;
using testing::eventually;
using testing::XSession;

using testing::DemoLaunch;
using testing::DemoSession;
using testing::ScratchDirectory;
using testing::screen_height;
using testing::screen_width;

// Every test gets its own scratch directory; the X session is the shared one.
class DemoProgramTest : public ::testing::Test {
protected:
    void SetUp() override { session_ = &testing::shared_x_session(); }

    std::unique_ptr<ChildProcess> start_demo(bool with_standin = true) {
        DemoLaunch launch;
        launch.with_standin = with_standin;
        return demo().start(scratch_, launch);
    }
    DemoSession demo() const { return DemoSession(*session_); }
    bool window_shown() const { return demo().window_shown(); }
    bool fullscreen() const { return demo().fullscreen(); }

    // Shared by all tests of the fixture and set again by each SetUp.
    static inline XSession* session_ = nullptr;
    ScratchDirectory scratch_;
    // Members are built in declaration order, so scratch_ already exists when its log path is
    // taken from it; moving this above scratch_ would read an unbuilt directory.
    std::filesystem::path standin_log_ = DemoSession::standin_log(scratch_);
};

TEST_F(DemoProgramTest, OpensABorderlessFullscreenWindowIgnoresInputAndEndsOnACloseRequest) {
    auto demo = start_demo();
    ASSERT_TRUE(eventually([&] { return window_shown(); }, 20s)) << demo->output();
    const auto shown_at = std::chrono::steady_clock::now();
    EXPECT_TRUE(eventually([&] { return fullscreen(); }, 30s))
        << session_->run("xwininfo -name Brelvik; xprop -name Brelvik _NET_WM_STATE").output;

    // The pixel format asked of the driver: every requirement, 16 samples among them.
    const std::string request = testing::read_file(standin_log_);
    // The standin's log holds the attributes the demo asked of the driver; each must appear in it.
    for (const char* wanted : {"red=8", "green=8", "blue=8", "alpha=8", "depth=24", "stencil=8",
                               "doublebuffer=1", "sample_buffers=1", "samples=16"}) {
        EXPECT_NE(request.find(wanted), std::string::npos) << wanted << " in " << request;
    }

    // Keys, Escape among them, pointer motion and attempts to move and resize change nothing.
    session_->run("xdotool search --name Brelvik windowactivate --sync >/dev/null 2>&1");
    // The demo ends by itself 30 s after its first frame: on a loaded machine fewer rounds (three
    // at least) leave the close request its time.
    for (int round = 0;
         round < 3 || (round < 20 && std::chrono::steady_clock::now() - shown_at < 12s); ++round) {
        session_->run("xdotool key Escape space q Return >/dev/null 2>&1");
        // Each round clicks 30 px further right, from x 10 to at most 580 in the twentieth round.
        session_->run("xdotool mousemove " + std::to_string(10 + round * 30) +
                      " 200 click 1 >/dev/null 2>&1");
    }
    // Move the window to 50,50 and make it 640×480; a fullscreen borderless window should not
    // care.
    session_->run("wmctrl -r Brelvik -e 0,50,50,640,480 >/dev/null 2>&1");
    // Half a second for any of that input to end the demo before it is found still running.
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(demo->running()) << demo->output();

    testing::expect_close_request_ends_it(*session_, *demo, [&] { return window_shown(); });
}

TEST_F(DemoProgramTest, TheCloseShortcutAndSigtermEndItWithStatusZero) {
    {
        auto demo = start_demo();
        ASSERT_TRUE(eventually([&] { return fullscreen(); }, 20s)) << demo->output();
        session_->run("xdotool search --name Brelvik windowactivate --sync >/dev/null 2>&1");
        session_->run("xdotool key alt+F4");
        const auto status = demo->wait_for_exit(testing::ending_bound);
        // An empty status means the demo had not ended within ending_bound.
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(*status, 0) << demo->output();
    }
    {
        auto demo = start_demo();
        ASSERT_TRUE(eventually([&] { return window_shown(); }, 20s)) << demo->output();
        demo->signal(SIGTERM);
        const auto status = demo->wait_for_exit(testing::ending_bound);
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(*status, 0) << demo->output();
    }
}

TEST_F(DemoProgramTest, WithoutASixteenSampleFormatItFailsAtOnceWithAClearDiagnostic) {
    // Launched with with_standin false, the demo must exit by itself, with a non-zero status and
    // before showing any window.
    auto demo = start_demo(false);
    const auto status = demo->wait_for_exit(testing::ending_bound);
    ASSERT_TRUE(status.has_value());
    EXPECT_NE(*status, 0);
    EXPECT_NE(
        demo->output().find("brelvik: fatal error: cannot create the window: the display offers "
                            "no pixel format with 16 samples per pixel (at most 4)"),
        std::string::npos)
        << demo->output();
    EXPECT_FALSE(window_shown());
}

TEST(DemoMonitorLayouts, TheFullscreenWindowCoversThePrimaryMonitorExactly) {
    struct Layout {
        const char* name;
        int width;
        int height;
    };
    const Layout layouts[] = {
        {"a screen smaller than the window", 1280, 720},
        {"a screen larger than the window", 2560, 1440},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        // A fresh X session per layout, its screen of the layout's size, so the primary monitor is
        // the whole screen.
        const XSession session(layout.width, layout.height);
        const DemoSession demo(session);
        const ScratchDirectory scratch;
        auto process = demo.start(scratch);
        // Origin and size both: the window sits at 0,0 and is exactly as large as the screen,
        // smaller or larger than it would otherwise be.
        const std::array<int, 4> primary{0, 0, layout.width, layout.height};
        EXPECT_TRUE(eventually([&] { return demo.window_rectangle() == primary; }, 20s))
            << session.run("xwininfo -name Brelvik").output << process->output();
        EXPECT_NE(session.run("xprop -name Brelvik _NET_WM_STATE")
                      .output.find("_NET_WM_STATE_FULLSCREEN"),
                  std::string::npos);
        process->signal(SIGTERM);
        EXPECT_EQ(process->wait_for_exit(testing::ending_bound), 0) << process->output();
    }
}

TEST_F(DemoProgramTest, AFullRunWithoutInputEndsWithStatusZeroShortlyAfterThirtySeconds) {
    const auto started = std::chrono::steady_clock::now();
    auto demo = start_demo();
    ASSERT_TRUE(eventually([&] { return window_shown(); }, 20s)) << demo->output();
    const auto shown = std::chrono::steady_clock::now();
    // A minute bounds a run that should take about 30 s after loading.
    const auto status = demo->wait_for_exit(60s);
    const auto ended = std::chrono::steady_clock::now();
    ASSERT_TRUE(status.has_value()) << "still running after a minute";
    EXPECT_EQ(*status, 0) << demo->output();
    // A clean run writes nothing at all to its output.
    EXPECT_EQ(demo->output(), "");
    // The timeline starts after loading and compiling, so the run lasts at least 30 s of it.
    EXPECT_GE(ended - shown, 29s);
    // Printed for the test log only; nothing is checked against these times.
    std::printf(
        "window after %lld ms, exit after %lld ms\n",
        static_cast<long long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(shown - started).count()),
        static_cast<long long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(ended - started).count()));
}

}  // namespace
}  // namespace brelvik
