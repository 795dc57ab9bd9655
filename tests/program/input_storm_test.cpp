// Storms of input and close requests at awkward moments, on the real binary.
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

#include "support/demo_harness.hpp"

namespace brelvik {
namespace {

using namespace std::chrono_literals;
using testing::DemoSession;
using testing::eventually;
using testing::ScratchDirectory;
using testing::XSession;

class InputStormTest : public ::testing::Test {
protected:
    void SetUp() override { session_ = &testing::shared_x_session(); }

    // Starts the demo and waits until its window is fullscreen.
    std::unique_ptr<testing::ChildProcess> start() {
        auto process = demo().start(directory_);
        EXPECT_TRUE(eventually([&] { return demo().fullscreen(); }, 20s)) << process->output();
        return process;
    }
    DemoSession demo() const { return DemoSession(*session_); }
    void expect_clean_exit(testing::ChildProcess& process, std::chrono::milliseconds within) {
        const auto status = process.wait_for_exit(within);
        ASSERT_TRUE(status.has_value()) << "still running";
        EXPECT_EQ(*status, 0) << process.output();
        EXPECT_EQ(process.output(), "");
    }

    static inline XSession* session_ = nullptr;
    ScratchDirectory directory_;
};

TEST_F(InputStormTest, HundredsOfResizeKeyPointerAndFocusEventsChangeNothing) {
    auto process = start();
    const auto shown = std::chrono::steady_clock::now();
    std::atomic<bool> storming{true};
    std::thread storm([&] {
        session_->run("xdotool search --name Brelvik windowactivate --sync >/dev/null 2>&1");
        std::string keys_and_pointer;
        for (int i = 0; i < 60; ++i) {
            keys_and_pointer += " key --delay 0 Escape a F11 Return";
            keys_and_pointer += " mousemove " + std::to_string((i * 37) % testing::screen_width) +
                                " " + std::to_string((i * 53) % testing::screen_height) + " click 1";
        }
        session_->run("xdotool" + keys_and_pointer + " >/dev/null 2>&1");
        for (int i = 0; i < 40; ++i) {
            session_->run("wmctrl -r Brelvik -e 0," + std::to_string(i * 5) + ",0," +
                          std::to_string(400 + i * 10) + ",300");
            session_->run("xdotool search --name Brelvik windowminimize >/dev/null 2>&1");
            session_->run("xdotool search --name Brelvik windowactivate >/dev/null 2>&1");
        }
        std::this_thread::sleep_for(300ms);
        storming = false;
    });
    // When the demo ended, if it did while the storm went on.
    std::optional<std::chrono::steady_clock::time_point> ended;
    while (storming) {
        if (!ended && !process->running()) ended = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(50ms);
    }
    storm.join();
    if (ended) {
        // On a loaded machine the storm can outlast the timeline: then the demo must have played
        // all of it and ended by itself, not been ended by the input.
        EXPECT_GE(*ended - shown, 29s) << "ended during the storm";
        expect_clean_exit(*process, 1s);
        return;
    }
    if (session_->run("wmctrl -c Brelvik").status != 0) {
        // The timeline ended it between the storm's end and the close request: it must have
        // played all of it.
        expect_clean_exit(*process, testing::ending_bound);
        EXPECT_GE(std::chrono::steady_clock::now() - shown, 29s) << "no window to close";
        return;
    }
    expect_clean_exit(*process, testing::ending_bound);
}

TEST_F(InputStormTest, ABurstOfCloseRequestsActsAsOne) {
    auto process = start();
    session_->run("for i in 1 2 3 4 5 6 7 8; do wmctrl -c Brelvik; done >/dev/null 2>&1");
    expect_clean_exit(*process, testing::ending_bound);
}

TEST_F(InputStormTest, ACloseRequestDuringTheFirstFrameEndsIt) {
    auto process = demo().start(directory_);
    // As soon as the window can be found: start-up and the first frames are still under way.
    ASSERT_TRUE(eventually(
        [&] { return session_->run("wmctrl -c Brelvik >/dev/null 2>&1").status == 0; }, 20s))
        << process->output();
    // The request waits in the queue until start-up is over and the first frame is drawn.
    expect_clean_exit(*process, testing::ending_bound);
}

TEST_F(InputStormTest, ACloseRequestAtTheSceneSwitchEndsIt) {
    auto process = start();
    // The window appears before the scenes are built; the switch comes about twelve seconds later.
    std::this_thread::sleep_for(12s);
    ASSERT_TRUE(process->running());
    for (int i = 0; i < 5; ++i) {
        session_->run("wmctrl -c Brelvik >/dev/null 2>&1");
        std::this_thread::sleep_for(40ms);
    }
    expect_clean_exit(*process, testing::ending_bound);
}

}  // namespace
}  // namespace brelvik
