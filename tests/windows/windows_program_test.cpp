// brelvik.exe under Wine, on the tests' own X display and window manager: its window, its ends and
// its failures, through Wine's WGL on the software rasteriser.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <optional>
#include <sstream>
#include <thread>

#include "support/demo_harness.hpp"

namespace brelvik {
namespace {

using namespace std::chrono_literals;
using testing::ChildProcess;
using testing::DemoLaunch;
using testing::DemoSession;
using testing::eventually;
using testing::ScratchDirectory;
using testing::XSession;

// Wine's own start (its server, its X11 driver) comes before the demo's.
constexpr auto window_bound = 60s;

class WindowsProgramTest : public ::testing::Test {
protected:
    void SetUp() override { session_ = &testing::shared_x_session(); }

    // The demo under Wine in the working directory; with the stand-in, the 16-sample request is
    // served at the 4 samples that the driver has.
    std::unique_ptr<ChildProcess> start(const std::filesystem::path& directory,
                                        bool with_standin = true,
                                        const std::filesystem::path& calls = {}) const {
        DemoLaunch launch;
        launch.with_standin = false;  // SDL's variable means nothing to Wine
        launch.prefix = {BRELVIK_WINE_RUN, BRELVIK_WINE_PREFIX};
        launch.binary = BRELVIK_WINDOWS_DEMO;
        launch.environment = {{"LD_LIBRARY_PATH", with_standin ? BRELVIK_WINE_GL_FOLDER : ""},
                              {"BRELVIK_GL_STANDIN_LOG", standin_log_.string()},
                              {"BRELVIK_GL_STANDIN_CALLS", calls.string()}};
        return DemoSession(*session_).start(scratch_, launch, directory);
    }
    std::unique_ptr<ChildProcess> start(bool with_standin = true) const {
        return start(scratch_.path(), with_standin);
    }
    // brelvik-watch.exe under Wine on the driver's own samples, without any stand-in.
    std::unique_ptr<ChildProcess> start_watch() const {
        DemoLaunch launch;
        launch.with_standin = false;
        launch.prefix = {BRELVIK_WINE_RUN, BRELVIK_WINE_PREFIX};
        launch.binary = BRELVIK_WINDOWS_WATCH;
        launch.environment = {{"LD_LIBRARY_PATH", ""}};
        return DemoSession(*session_).start(scratch_, launch, scratch_.path());
    }
    DemoSession demo() const { return DemoSession(*session_); }
    // What the demo wrote, with the line ends of Unix: a Windows program's text output ends its
    // lines with CR LF.
    static std::string unix_lines(std::string text) {
        std::erase(text, '\r');
        return text;
    }
    // This run's first frame is presented: its console handler is in place by then. A window of
    // the name alone may still be the last run's, which Wine takes its time to take down.
    bool presented_a_frame() const {
        return testing::read_file(standin_log_).find("first swap") != std::string::npos;
    }
    std::string screen_digest() const { return session_->run("xwd -root -silent | md5sum").output; }

    static inline XSession* session_ = nullptr;
    ScratchDirectory scratch_;
    std::filesystem::path standin_log_ = DemoSession::standin_log(scratch_);
};

TEST_F(WindowsProgramTest, OnFourSamplesItSaysSoNamesTheOtherWaysFailsAndLeavesNoWindow) {
    auto demo = start(false);
    const auto status = demo->wait_for_exit(window_bound);
    ASSERT_TRUE(status.has_value()) << demo->output();
    EXPECT_EQ(*status, 1);
    const std::string output = unix_lines(demo->output());
    EXPECT_EQ(output,
              "brelvik: fatal error: cannot create the window: the display offers no pixel format "
              "with 16 samples per pixel (at most 4) (wglChoosePixelFormatARB found none)\n"
              "This display cannot show the demo live with 16 samples, but it can be watched all "
              "the same:\n"
              "    in a browser: the browser edition (the page, from any web server, in a browser "
              "with WebGL 2)\n"
              "    as a video: the demo rendered at 1920 x 1080, 60 frames per second, in any "
              "player\n");
    EXPECT_FALSE(this->demo().window_shown());
    EXPECT_EQ(session_->run("wmctrl -l | grep -c Brelvik").output, "0\n");
}

TEST_F(WindowsProgramTest, CoversTheScreenMarkedFullscreenAndEndsOnACloseRequest) {
    auto demo = start();
    ASSERT_TRUE(eventually([&] { return this->demo().window_shown(); }, window_bound))
        << demo->output();
    EXPECT_TRUE(eventually([&] { return this->demo().fullscreen(); }, 10s))
        << session_->run("xwininfo -name Brelvik; xprop -name Brelvik _NET_WM_STATE").output;
    EXPECT_NE(session_->run("xprop -name Brelvik WM_NAME").output.find("\"Brelvik\""),
              std::string::npos);
    // Every requirement of the pixel format reached the driver, 16 samples among them.
    const std::string request = testing::read_file(standin_log_);
    for (const char* wanted : {"alpha=8", "depth=24", "stencil=8", "doublebuffer=1", "stereo=0",
                               "sample_buffers=1", "samples=16"}) {
        EXPECT_NE(request.find(wanted), std::string::npos) << wanted << " in " << request;
    }
    // Keys and the pointer change nothing.
    session_->run("xdotool key Escape space q Return; xdotool mousemove 300 200 click 1");
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(demo->running()) << demo->output();

    ASSERT_EQ(session_->run("wmctrl -c Brelvik").status, 0);
    const auto status = demo->wait_for_exit(testing::ending_bound);
    ASSERT_TRUE(status.has_value()) << "still running after the close request";
    EXPECT_EQ(*status, 0) << demo->output();
    EXPECT_EQ(demo->output(), "");
    EXPECT_TRUE(eventually([&] { return !this->demo().window_shown(); }, 5s));
}

TEST_F(WindowsProgramTest, CtrlCIsACloseRequest) {
    auto demo = start();
    ASSERT_TRUE(eventually([&] { return presented_a_frame(); }, window_bound)) << demo->output();
    demo->signal(SIGINT);
    const auto status = demo->wait_for_exit(testing::ending_bound);
    ASSERT_TRUE(status.has_value()) << "still running after Ctrl+C";
    EXPECT_EQ(*status, 0) << demo->output();
}

TEST_F(WindowsProgramTest, PlaysBothScenesAndEndsByItselfWithZeroAfterTheTimeline) {
    auto demo = start();
    ASSERT_TRUE(eventually([&] { return this->demo().window_shown(); }, window_bound))
        << demo->output();
    const auto shown = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(6s);
    const std::string balls = screen_digest();
    std::this_thread::sleep_for(10s);
    const std::string fractals = screen_digest();
    EXPECT_NE(balls, fractals) << "the picture at 6 s and at 16 s";
    const auto status = demo->wait_for_exit(60s);
    ASSERT_TRUE(status.has_value()) << "still running after the timeline";
    EXPECT_EQ(*status, 0) << demo->output();
    EXPECT_EQ(demo->output(), "");
    EXPECT_GE(std::chrono::steady_clock::now() - shown, 29s);
}

// The GL calls of a run, as the stand-in wrote them, in the parts whose order is fixed.
struct RecordedRun {
    std::vector<std::string> start_up;     // before the first frame
    std::vector<std::string> first_frame;  // its entry points only: its values follow the clock
    std::vector<std::string> last_frame;   // the close request's frame, at 88 000 ms: whole
    std::vector<std::string> teardown;
};

RecordedRun split_calls(const std::filesystem::path& log) {
    std::vector<std::string> lines;
    std::istringstream text(testing::read_file(log));
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    // A frame begins with the program's use and the two sizes, then the clear.
    std::vector<std::size_t> frames;
    for (std::size_t i = 3; i < lines.size(); ++i) {
        if (lines[i].starts_with("glClear(")) frames.push_back(i - 3);
    }
    RecordedRun run;
    if (frames.size() < 2) return run;
    std::size_t teardown = lines.size();
    while (teardown > 0 && lines[teardown - 1].starts_with("glDeleteProgram(")) --teardown;
    run.start_up.assign(lines.begin(), lines.begin() + static_cast<long>(frames.front()));
    for (std::size_t i = frames[0]; i < frames[1]; ++i)
        run.first_frame.push_back(lines[i].substr(0, lines[i].find('(')));
    run.last_frame.assign(lines.begin() + static_cast<long>(frames.back()),
                          lines.begin() + static_cast<long>(teardown));
    run.teardown.assign(lines.begin() + static_cast<long>(teardown), lines.end());
    return run;
}

TEST_F(WindowsProgramTest, ItsStartUpFramesAndTeardownCallGlAsTheLinuxDemoDoes) {
    const auto record = [&](bool windows) {
        const std::filesystem::path calls =
            scratch_.path() / (windows ? "windows-calls.txt" : "linux-calls.txt");
        std::unique_ptr<ChildProcess> demo;
        if (windows) {
            demo = start(scratch_.path(), true, calls);
        } else {
            DemoLaunch launch;
            launch.environment = {{"BRELVIK_GL_STANDIN_CALLS", calls.string()}};
            demo = DemoSession(*session_).start(scratch_, launch);
        }
        EXPECT_TRUE(eventually(
            [&] {
                // Some frames drawn: the clears of three.
                const std::string text = testing::read_file(calls);
                std::size_t clears = 0;
                for (auto at = text.find("glClear("); at != std::string::npos;
                     at = text.find("glClear(", at + 1)) {
                    ++clears;
                }
                return clears >= 3;
            },
            window_bound))
            << demo->output();
        EXPECT_EQ(session_->run("wmctrl -c Brelvik").status, 0);
        const auto status = demo->wait_for_exit(testing::ending_bound);
        EXPECT_EQ(status, std::optional<int>(0)) << demo->output();
        EXPECT_TRUE(eventually([&] { return !this->demo().window_shown(); }, 5s));
        return split_calls(calls);
    };
    const RecordedRun linux_run = record(false);
    const RecordedRun windows_run = record(true);
    ASSERT_FALSE(linux_run.start_up.empty());
    EXPECT_EQ(windows_run.start_up, linux_run.start_up);
    EXPECT_EQ(windows_run.first_frame, linux_run.first_frame);
    EXPECT_EQ(windows_run.last_frame, linux_run.last_frame);
    EXPECT_EQ(windows_run.teardown, linux_run.teardown);
    EXPECT_EQ(linux_run.teardown.size(), 2u) << "the balls' program, then the fractals'";
}

TEST_F(WindowsProgramTest, FromAFolderWithoutTheShadersItNamesTheFirstFileAndTheSystemsReason) {
    const testing::TemporaryDirectory empty("no-shaders");
    auto demo = start(empty.path());
    const auto status = demo->wait_for_exit(window_bound);
    ASSERT_TRUE(status.has_value()) << demo->output();
    EXPECT_EQ(*status, 1);
    EXPECT_EQ(unix_lines(demo->output()),
              "brelvik: fatal error: Error loading file: ./src/tavolune/shaders/tav-fractals.frag\n"
              "Error: No such file or directory (os error 2)\n");
    EXPECT_TRUE(eventually([&] { return !this->demo().window_shown(); }, 5s));
}

// The watch program's one whole run: its window, both scenes, its own end.
TEST_F(WindowsProgramTest, TheWatchCoversTheScreenPlaysBothScenesOnFourSamplesAndEndsWithZero) {
    auto watch = start_watch();
    ASSERT_TRUE(eventually([&] { return this->demo().window_shown(); }, window_bound))
        << watch->output();
    const auto shown = std::chrono::steady_clock::now();
    EXPECT_TRUE(eventually([&] { return this->demo().fullscreen(); }, 10s))
        << session_->run("xwininfo -name Brelvik; xprop -name Brelvik _NET_WM_STATE").output;
    EXPECT_NE(session_->run("xprop -name Brelvik WM_NAME").output.find("\"Brelvik\""),
              std::string::npos);
    // Keys other than Escape and Q, and the pointer, change nothing.
    session_->run("xdotool key space Return Right; xdotool mousemove 300 200 click 1");
    std::this_thread::sleep_for(6s);
    const std::string balls = screen_digest();
    std::this_thread::sleep_for(10s);
    const std::string fractals = screen_digest();
    EXPECT_NE(balls, fractals) << "the picture at 6 s and at 16 s";
    const auto status = watch->wait_for_exit(60s);
    ASSERT_TRUE(status.has_value()) << "still running after the timeline";
    EXPECT_EQ(*status, 0) << watch->output();
    EXPECT_EQ(watch->output(), "");
    EXPECT_GE(std::chrono::steady_clock::now() - shown, 29s);
}

TEST_F(WindowsProgramTest, EscapeAndTheCloseRequestEndTheWatchWithZero) {
    const std::pair<const char*, const char*> ends[] = {
        {"Escape", "xdotool search --name '^Brelvik$' windowactivate --sync key Escape"},
        {"the close request", "wmctrl -c Brelvik"},
    };
    for (const auto& [name, command] : ends) {
        SCOPED_TRACE(name);
        auto watch = start_watch();
        ASSERT_TRUE(eventually([&] { return this->demo().window_shown(); }, window_bound))
            << watch->output();
        std::this_thread::sleep_for(2s);
        ASSERT_EQ(session_->run(command).status, 0);
        const auto status = watch->wait_for_exit(testing::ending_bound);
        ASSERT_TRUE(status.has_value()) << "still running after " << name;
        EXPECT_EQ(*status, 0) << watch->output();
        EXPECT_TRUE(eventually([&] { return !this->demo().window_shown(); }, 10s));
    }
}

// The demo's words for a balls shader that does not compile, from the Linux demo's own run.
TEST_F(WindowsProgramTest, TheWatchRefusesABrokenBallsShaderWithTheDemosWords) {
    testing::write_file(scratch_.shader("tav-balls.frag"),
                        "#version 330\nout vec4 c;\nvoid main() { c = ; }\n");
    auto watch = start_watch();
    const auto status = watch->wait_for_exit(window_bound);
    ASSERT_TRUE(status.has_value()) << watch->output();
    EXPECT_EQ(*status, 1);
    const std::string said = unix_lines(watch->output());
    EXPECT_EQ(said.rfind("brelvik: fatal error: ", 0), 0u) << said;
    EXPECT_NE(said.find("tav-balls.frag"), std::string::npos) << said;
    // The same words as the Linux demo's, with the same driver's compile log.
    auto linux_demo = demo().start(scratch_);
    ASSERT_EQ(linux_demo->wait_for_exit(30s), 1) << linux_demo->output();
    const std::string demo_said = linux_demo->output();
    EXPECT_EQ(said.substr(0, said.find('\n')), demo_said.substr(0, demo_said.find('\n')))
        << said << "\nthe demo said: " << demo_said;
    EXPECT_EQ(said.find("tav-fractals.frag"), std::string::npos) << said;
    EXPECT_TRUE(eventually([&] { return !this->demo().window_shown(); }, 10s));
}

}  // namespace
}  // namespace brelvik
