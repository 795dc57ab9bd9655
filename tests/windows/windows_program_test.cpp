// brelvik.exe under Wine, on the tests' own X display and window manager: its window, its ends and
// its failures, through Wine's WGL on the software rasteriser.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <optional>
#include <sstream>
#include <thread>

#include "support/close_request.hpp"
#include "support/demo_harness.hpp"
#include "support/image_compare.hpp"
#include "support/png_reading.hpp"
#include "windows/screen_picture.hpp"

namespace brelvik {
namespace {

using namespace std::chrono_literals;
using testing::ChildProcess;
using testing::DemoLaunch;
using testing::DemoSession;
using testing::eventually;
using testing::ScratchDirectory;
using testing::XSession;
using windows_tests::ScreenPicture;

// Wine's own start (its server, its X11 driver) comes before the demo's, and on a loaded machine it
// was seen to take more than a minute.
constexpr auto window_bound = 150s;

// The screen's picture of the watch and the capture's still of the same moment, both 1280 x 720,
// by PSNR. At the smallest drawing size, where the watch settles on this machine (480 x 270 with 4
// samples, scaled up 2.67 times, against the capture's 1280 x 720 with 16), the same moment came
// within 46.2-46.9 dB in the balls at 6 s and 37.1-37.3 dB in the fractal at 21 s; the stills 100
// ms away within 28.4-29.8 dB and 33.7-34.1 dB, those a second away 16-19 dB. Above this, the two
// show the same moment to within a tenth of a second.
constexpr double same_moment_db = 35.0;

// A frame the watch presented, as the GL stand-in wrote it down.
struct PresentedFrame {
    long long at_ns = 0;  // on the monotonic clock, once presented
    std::string scene;
    int scene_ms = 0;
    std::string drawn;  // the size drawn at, "WxH"

    // The time of the demo that the frame shows, as the capture's --at takes it.
    int elapsed_ms() const { return scene_ms + (scene == "fractals" ? 12000 : 0); }
};

std::vector<PresentedFrame> presented_frames(const std::filesystem::path& log) {
    std::vector<PresentedFrame> frames;
    std::istringstream text(testing::read_file(log));
    for (std::string line; std::getline(text, line);) {
        std::istringstream fields(line);
        PresentedFrame frame;
        if (fields >> frame.at_ns >> frame.scene >> frame.scene_ms >> frame.drawn)
            frames.push_back(frame);
    }
    return frames;
}

// What brelvik.exe says on the software rasteriser's 4 samples: the diagnostic, then the zip's ways
// to watch the demo all the same.
const std::string samples_report =
    "brelvik: fatal error: cannot create the window: the display offers no pixel format with 16 "
    "samples per pixel (at most 4) (wglChoosePixelFormatARB found none)\n"
    "This display cannot show the demo live with 16 samples, but it can be watched all the same:\n"
    "    brelvik-watch.exe, beside brelvik.exe: the same picture live, fullscreen, at the sample "
    "count the display offers\n"
    "    in a browser: the browser edition (the page, from any web server, in a browser with "
    "WebGL 2)\n"
    "    as a video: the demo rendered at 1920 x 1080, 60 frames per second, in any player\n";

class WindowsProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        session_ = &testing::shared_x_session();
        // The prefix's Wine server and desktop outlive the last test's programs by a while, with
        // the desktop on that test's display, which is gone. Reached by this test's programs on a
        // loaded machine, they were seen to end them with SIGKILL: each test starts its own.
        session_->run(std::string(BRELVIK_WINE_RUN) + " '" + BRELVIK_WINE_PREFIX +
                      "' --end-session");
    }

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
    // brelvik-watch.exe under Wine on the driver's own samples, without any stand-in, or with it
    // only watching: the pixel format is the driver's answer to the watch's own request, and the
    // stand-in notes the frames and the end of the context.
    std::unique_ptr<ChildProcess> start_watch(bool with_standin = false) const {
        DemoLaunch launch;
        launch.with_standin = false;
        launch.prefix = {BRELVIK_WINE_RUN, BRELVIK_WINE_PREFIX};
        launch.binary = BRELVIK_WINDOWS_WATCH;
        launch.environment = {{"LD_LIBRARY_PATH", with_standin ? BRELVIK_WINE_GL_FOLDER : ""}};
        if (with_standin) {
            launch.environment["BRELVIK_GL_STANDIN_WATCH_ONLY"] = "1";
            launch.environment["BRELVIK_GL_STANDIN_LOG"] = standin_log_.string();
            launch.environment["BRELVIK_GL_STANDIN_FRAMES"] = frames_log_.string();
        }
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
    ScreenPicture screen_picture() const {
        return ScreenPicture::take(session_->display(), testing::screen_width,
                                   testing::screen_height);
    }
    // The stand-in's word on each context's end: whether it presented frames, and whether the
    // window it was last made current on was still there.
    std::vector<std::string> context_ends() const {
        std::vector<std::string> ends;
        const std::string mark = "context destroyed (";
        std::istringstream text(testing::read_file(standin_log_));
        for (std::string line; std::getline(text, line);) {
            if (line.starts_with(mark)) ends.push_back(line.substr(mark.size()));
        }
        return ends;
    }
    // The context of the frames went while its window was there, and so did every other (the
    // probe's, and those of Wine's own): each released before its window.
    void expect_each_context_released_before_its_window() const {
        const std::vector<std::string> ends = context_ends();
        const auto presenting = std::count_if(ends.begin(), ends.end(), [](const std::string& end) {
            return end.starts_with("it presented frames)");
        });
        EXPECT_EQ(presenting, 1) << testing::read_file(standin_log_);
        for (const std::string& end : ends) {
            EXPECT_TRUE(end.ends_with("), its window there")) << testing::read_file(standin_log_);
        }
    }

    // The capture's stills of these times of the demo at the screen's size, made side by side;
    // none where the capture failed.
    std::vector<std::vector<std::uint8_t>> captured_stills(const std::vector<int>& times,
                                                           std::string& problem) const {
        std::string command = "cd " + scratch_.path().string() + " && status=0 && pids=";
        const auto path = [&](int at) {
            return scratch_.path() / ("still-" + std::to_string(at) + ".png");
        };
        for (const int at : times) {
            command += " && { " + std::string(BRELVIK_CAPTURE) + " --at " + std::to_string(at) +
                       " --size " + std::to_string(testing::screen_width) + "x" +
                       std::to_string(testing::screen_height) + " --out " + path(at).string() +
                       " & pids=\"$pids $!\"; }";
        }
        command += " && for pid in $pids; do wait $pid || status=1; done; exit $status";
        const auto captured = testing::run_command(command + " 2>&1");
        if (captured.status != 0) {
            problem = "the capture failed: " + captured.output;
            return {};
        }
        std::vector<std::vector<std::uint8_t>> stills;
        for (const int at : times) {
            int width = 0;
            int height = 0;
            stills.push_back(testing::read_png(path(at).string(), width, height));
        }
        return stills;
    }

    // Whether the shot shows one of the frames that may have been on the screen when it was
    // taken, as the capture draws that moment at the screen's size; the closest is said either
    // way. The frame on the screen is the last presented before the server was held, as the
    // driver waits for the server to take each frame; the one before is taken too, for a driver
    // that does not wait, and any presented while it was held, for a stand-in that was slow to
    // note its frame.
    ::testing::AssertionResult shows_a_frame_as_captured(const ScreenPicture& shot,
                                                         const std::vector<PresentedFrame>& frames,
                                                         const std::string& name) const {
        std::size_t last = 0;
        while (last + 1 < frames.size() && frames[last + 1].at_ns < shot.released_ns) ++last;
        std::size_t first = last;
        while (first > 0 && frames[first].at_ns >= shot.held_ns) --first;
        if (first > 0) --first;
        if (shot.rgb.empty() || frames.empty() || frames[first].at_ns >= shot.held_ns) {
            return ::testing::AssertionFailure() << name << ": no frame was presented before it";
        }
        std::vector<int> times;
        for (std::size_t i = first; i <= last; ++i) times.push_back(frames[i].elapsed_ms());
        std::string problem;
        const auto stills = captured_stills(times, problem);
        if (stills.empty()) return ::testing::AssertionFailure() << problem;
        double closest = 0.0;
        std::size_t closest_frame = first;
        for (std::size_t i = first; i <= last; ++i) {
            const double psnr = testing::compare_rgb(shot.rgb, stills[i - first], 255).psnr;
            if (psnr > closest) {
                closest = psnr;
                closest_frame = i;
            }
        }
        const PresentedFrame& frame = frames[closest_frame];
        std::ostringstream said;
        said << name << ": closest to the still at " << frame.elapsed_ms() << " ms (" << frame.scene
             << ", drawn at " << frame.drawn << "), " << closest << " dB: frame "
             << closest_frame - first + 1 << " of the " << last - first + 1
             << " that may have been shown";
        if (closest >= same_moment_db) return ::testing::AssertionSuccess() << said.str();
        return ::testing::AssertionFailure() << said.str();
    }

    static inline XSession* session_ = nullptr;
    ScratchDirectory scratch_;
    std::filesystem::path standin_log_ = DemoSession::standin_log(scratch_);
    std::filesystem::path frames_log_ = scratch_.path() / "frames.txt";
};

TEST_F(WindowsProgramTest, OnFourSamplesItSaysSoNamesTheOtherWaysFailsAndLeavesNoWindow) {
    auto demo = start(false);
    const auto status = demo->wait_for_exit(window_bound);
    ASSERT_TRUE(status.has_value()) << demo->output();
    EXPECT_EQ(*status, 1);
    const std::string output = unix_lines(demo->output());
    EXPECT_EQ(output, samples_report);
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

    testing::expect_close_request_ends_it(*session_, *demo,
                                          [&] { return this->demo().window_shown(); });
    expect_each_context_released_before_its_window();
}

TEST_F(WindowsProgramTest, CtrlCIsACloseRequest) {
    auto demo = start();
    ASSERT_TRUE(eventually([&] { return presented_a_frame(); }, window_bound)) << demo->output();
    demo->signal(SIGINT);
    // Well before the 30 seconds that the demo, once drawing, would play by itself: an end by the
    // timeline is no answer to the signal.
    constexpr auto before_the_timeline_ends = 15s;
    const auto status = demo->wait_for_exit(before_the_timeline_ends);
    ASSERT_TRUE(status.has_value()) << "still running after Ctrl+C\n"
                                    << demo->output() << testing::read_file(standin_log_);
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

TEST_F(WindowsProgramTest, AFolderInPlaceOfAShaderFileIsSaidToBeAFolder) {
    std::filesystem::remove(scratch_.shader("tav-fractals.frag"));
    std::filesystem::create_directory(scratch_.shader("tav-fractals.frag"));
    auto demo = start();
    const auto status = demo->wait_for_exit(window_bound);
    ASSERT_TRUE(status.has_value()) << demo->output();
    EXPECT_EQ(*status, 1);
    EXPECT_EQ(unix_lines(demo->output()),
              "brelvik: fatal error: Error loading file: ./src/tavolune/shaders/tav-fractals.frag\n"
              "Error: Is a directory (os error 21)\n");
}

// brelvik.exe in a folder of its own, as a viewer unpacks the zip, started as Explorer starts it (a
// console made for it alone) or from a prompt (cmd's console, shared).
class FailureBoxTest : public WindowsProgramTest {
protected:
    enum class Console { its_own, a_prompts };

    void SetUp() override {
        WindowsProgramTest::SetUp();
        // A box of the last test may still be on its way out.
        ASSERT_TRUE(eventually([&] { return !box_shown(); }, 20s));
    }

    // The zip's folder: brelvik.exe, with the shaders beside it or without.
    std::filesystem::path unpack(bool with_shaders) {
        const std::filesystem::path folder = with_shaders ? scratch_.path() : bare_.path();
        std::filesystem::copy_file(BRELVIK_WINDOWS_DEMO, folder / "brelvik.exe",
                                   std::filesystem::copy_options::overwrite_existing);
        return folder;
    }
    static void put_watch_standin(const std::filesystem::path& folder) {
        std::filesystem::copy_file(BRELVIK_WATCH_STANDIN, folder / "brelvik-watch.exe",
                                   std::filesystem::copy_options::overwrite_existing);
    }
    static std::string windows_path(const std::filesystem::path& path) {
        std::string text = "Z:" + path.string();
        std::replace(text.begin(), text.end(), '/', '\\');
        return text;
    }

    std::unique_ptr<ChildProcess> start_in(const std::filesystem::path& folder, Console console,
                                           bool with_standin) const {
        DemoLaunch launch;
        launch.with_standin = false;
        const std::filesystem::path program = folder / "brelvik.exe";
        if (console == Console::its_own) {
            launch.prefix = {BRELVIK_WINE_RUN, BRELVIK_WINE_PREFIX, "start", "/wait", "/unix"};
            launch.binary = program.string();
        } else {
            launch.prefix = {BRELVIK_WINE_RUN, BRELVIK_WINE_PREFIX, "start", "/wait", "cmd", "/c"};
            launch.binary = windows_path(program);
        }
        launch.environment = {{"LD_LIBRARY_PATH", with_standin ? BRELVIK_WINE_GL_FOLDER : ""},
                              {"BRELVIK_GL_STANDIN_LOG", standin_log_.string()}};
        return DemoSession(*session_).start(scratch_, launch, folder);
    }

    // A window titled exactly "Brelvik": the demo's or the box; the console Wine makes for a
    // program is titled with the program's path.
    bool box_shown() const { return session_->run("wmctrl -l | grep -q ' Brelvik$'").status == 0; }
    // The box's text and buttons, as a Windows program reads them; empty while none is shown.
    // With the details, the task dialog's Details is pressed first.
    std::string box_text(bool with_details = false) const {
        const testing::CommandResult read =
            session_->run(std::string("'") + BRELVIK_WINE_RUN + "' '" + BRELVIK_WINE_PREFIX +
                          "' '" + BRELVIK_BOX_TEXT + "'" + (with_details ? " --details" : ""));
        return read.status == 0 ? unix_lines(read.output) : "";
    }
    // Wine makes a console for a program of the console subsystem started on its own, a window
    // named by the program's path.
    bool console_shown(const std::filesystem::path& program) const {
        return session_->run("wmctrl -l | grep -qiF '" + windows_path(program) + "'").status == 0;
    }
    std::string shown_box_text() const {
        std::string text;
        eventually([&] { return !(text = box_text()).empty(); }, window_bound);
        return text;
    }
    void press_in_box(const std::string& key) const {
        session_->run("wmctrl -F -a Brelvik; sleep 0.3; xdotool key " + key);
    }

    testing::TemporaryDirectory bare_{"unpacked-without-shaders"};
};

// A task dialog as the window calls read it: its main instruction and its words, then its buttons.
std::string dialog_of(const std::string& instruction, const std::string& content,
                      const std::vector<std::string>& buttons) {
    std::string text = "text: " + instruction + "\ntext: " + content + "\n";
    for (const std::string& button : buttons) text += "button: " + button + "\n";
    return text;
}

const std::string driver_instruction = "This graphics driver can't show the demo at full quality";
const std::string watch_command =
    "Watch it with brelvik-watch.exe\n"
    "The same 30 seconds, live and fullscreen, drawn at the samples this driver offers";
const std::string shaders_report =
    "brelvik: fatal error: Error loading file: ./src/tavolune/shaders/tav-fractals.frag\n"
    "Error: No such file or directory (os error 2)\n";

TEST_F(FailureBoxTest, InAConsoleOfItsOwnATaskDialogSaysItInPlainWordsWithTheReportAsDetails) {
    const std::filesystem::path folder = unpack(true);
    auto demo = start_in(folder, Console::its_own, false);
    EXPECT_EQ(shown_box_text(),
              dialog_of(driver_instruction,
                        "It offers fewer than the 16 samples per pixel that brelvik.exe draws "
                        "with. The zip's brelvik-watch.exe, the browser edition or the release's "
                        "video show the same demo on this machine.",
                        {"Details", "&Close"}))
        << demo->output();
    // The console that Wine made for it holds the same report: the dialog stands alone.
    EXPECT_FALSE(console_shown(folder / "brelvik.exe")) << session_->run("wmctrl -l").output;
    const std::string detailed = box_text(true);
    EXPECT_NE(detailed.find("text: " + samples_report.substr(0, samples_report.size() - 1) + "\n"),
              std::string::npos)
        << detailed;
    std::this_thread::sleep_for(1s);
    EXPECT_TRUE(demo->running()) << "the dialog waits for the viewer";
    ASSERT_EQ(session_->run("wmctrl -F -c Brelvik").status, 0);
    const auto status = demo->wait_for_exit(testing::ending_bound);
    ASSERT_TRUE(status.has_value()) << "still running after its dialog was closed";
    EXPECT_EQ(*status, 1);
    EXPECT_TRUE(eventually([&] { return !box_shown(); }, 10s));
}

TEST_F(FailureBoxTest, FromAPromptTheSameFailureShowsNoBox) {
    const std::filesystem::path folder = unpack(true);
    put_watch_standin(folder);
    auto demo = start_in(folder, Console::a_prompts, false);
    // The demo's own window, titled as the box is, shows for a moment before the pixel format
    // fails: a box is told from it by its class.
    bool box_seen = false;
    eventually(
        [&] {
            box_seen = box_seen || !box_text().empty();
            return !demo->running();
        },
        window_bound);
    const auto status = demo->wait_for_exit(1s);
    ASSERT_TRUE(status.has_value()) << "a box or something else waits: " << demo->output();
    EXPECT_EQ(*status, 1);
    EXPECT_FALSE(box_seen);
    EXPECT_FALSE(std::filesystem::exists(folder / "watch-started.txt"));
}

TEST_F(FailureBoxTest, OnFewerSamplesTheCommandStartsTheWatchProgramBesideItAndCloseEndsWithout) {
    const std::filesystem::path folder = unpack(true);
    put_watch_standin(folder);
    const std::filesystem::path marker = folder / "watch-started.txt";
    {
        auto demo = start_in(folder, Console::its_own, false);
        EXPECT_EQ(shown_box_text(),
                  dialog_of(driver_instruction,
                            "It offers fewer than the 16 samples per pixel that brelvik.exe draws "
                            "with. brelvik-watch.exe, beside it, plays the same demo at the "
                            "samples it offers.",
                            {watch_command, "Details", "&Close"}));
        press_in_box("alt+c");  // Close, by its mnemonic
        const auto status = demo->wait_for_exit(testing::ending_bound);
        ASSERT_TRUE(status.has_value()) << "still running after Close";
        EXPECT_EQ(*status, 1);
        std::this_thread::sleep_for(2s);
        EXPECT_FALSE(std::filesystem::exists(marker)) << "Close started the watch program";
    }
    ASSERT_TRUE(eventually([&] { return !box_shown(); }, 20s));
    {
        auto demo = start_in(folder, Console::its_own, false);
        EXPECT_FALSE(shown_box_text().empty());
        press_in_box("Return");  // the command button is the dialog's default
        const auto status = demo->wait_for_exit(testing::ending_bound);
        ASSERT_TRUE(status.has_value()) << "still running after the command button";
        EXPECT_EQ(*status, 1);
        EXPECT_TRUE(eventually([&] { return std::filesystem::exists(marker); }, 20s));
        EXPECT_EQ(testing::read_file(marker), "started in " + windows_path(folder) + "\n")
            << "started from brelvik.exe's own folder";
    }
}

// brelvik.exe started by its full path from another folder, as a shortcut may: the watch program
// that its dialog starts plays from brelvik.exe's folder, where its shaders are.
TEST_F(FailureBoxTest, StartedFromAnotherFolderTheCommandPlaysTheRealWatchProgramWithItsShaders) {
    const std::filesystem::path folder = unpack(true);
    std::filesystem::copy_file(BRELVIK_WINDOWS_WATCH, folder / "brelvik-watch.exe",
                               std::filesystem::copy_options::overwrite_existing);
    DemoLaunch launch;
    launch.with_standin = false;
    // start sets the program's working directory to its own folder, unless told another.
    launch.prefix = {
        BRELVIK_WINE_RUN, BRELVIK_WINE_PREFIX, "start", "/wait", "/d", windows_path(bare_.path()),
        "/unix"};
    launch.binary = (folder / "brelvik.exe").string();
    // Only watching: the demo's 16 samples are refused on the driver's 4; the watch's frames are
    // noted.
    launch.environment = {{"LD_LIBRARY_PATH", BRELVIK_WINE_GL_FOLDER},
                          {"BRELVIK_GL_STANDIN_WATCH_ONLY", "1"},
                          {"BRELVIK_GL_STANDIN_LOG", standin_log_.string()},
                          {"BRELVIK_GL_STANDIN_FRAMES", frames_log_.string()}};
    auto demo = DemoSession(*session_).start(scratch_, launch, bare_.path());
    EXPECT_NE(shown_box_text().find(watch_command), std::string::npos) << demo->output();
    press_in_box("Return");
    const auto status = demo->wait_for_exit(testing::ending_bound);
    ASSERT_TRUE(status.has_value()) << "still running after the command button";
    EXPECT_EQ(*status, 1);
    EXPECT_TRUE(
        eventually([&] { return presented_frames(frames_log_).size() >= 10; }, window_bound))
        << "the watch program drew nothing: " << session_->run("wmctrl -l").output;
    EXPECT_FALSE(box_shown() && !box_text().empty())
        << "the watch program failed: " << box_text(true);
    ASSERT_EQ(session_->run("wmctrl -c Brelvik").status, 0);
    EXPECT_TRUE(eventually([&] { return !this->demo().window_shown(); }, 20s));
}

TEST_F(FailureBoxTest, StartedWithoutItsShaderFolderTheDialogLeadsWithUnpackTheWholeZipFirst) {
    const std::filesystem::path folder = unpack(false);
    // With 16 samples served, the window is made and released before the shaders are missed.
    auto demo = start_in(folder, Console::its_own, true);
    EXPECT_EQ(shown_box_text(),
              dialog_of("Unpack the whole zip first",
                        "The program was started without the folder src\\tavolune\\shaders beside "
                        "it, as happens when it is opened from inside the zip. Unpack the whole "
                        "zip into a folder, then start the program from that folder.",
                        {"Details", "&Close"}))
        << demo->output();
    const std::string detailed = box_text(true);
    EXPECT_NE(detailed.find("text: " + shaders_report.substr(0, shaders_report.size() - 1) + "\n"),
              std::string::npos)
        << detailed;
    EXPECT_EQ(session_->run("wmctrl -l | grep -c ' Brelvik$'").output, "1\n")
        << "the dialog alone: the demo's window is gone before it shows";
    ASSERT_EQ(session_->run("wmctrl -F -c Brelvik").status, 0);
    const auto status = demo->wait_for_exit(testing::ending_bound);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 1);
}

// brelvik-watch.exe is a program of the Windows subsystem: started on its own it has no console;
// started from a prompt, its words reach the prompt.
TEST_F(FailureBoxTest, TheWatchProgramOpensNoConsoleAndWritesToAPromptsConsole) {
    const std::filesystem::path folder = unpack(true);
    const std::filesystem::path watch = folder / "brelvik-watch.exe";
    std::filesystem::copy_file(BRELVIK_WINDOWS_WATCH, watch,
                               std::filesystem::copy_options::overwrite_existing);
    {
        DemoLaunch launch;
        launch.with_standin = false;
        launch.prefix = {BRELVIK_WINE_RUN, BRELVIK_WINE_PREFIX, "start", "/wait", "/unix"};
        launch.binary = watch.string();
        launch.environment = {{"LD_LIBRARY_PATH", ""}};
        auto started = DemoSession(*session_).start(scratch_, launch, folder);
        ASSERT_TRUE(eventually([&] { return this->demo().window_shown(); }, window_bound))
            << started->output();
        EXPECT_FALSE(console_shown(watch)) << session_->run("wmctrl -l").output;
        ASSERT_EQ(session_->run("wmctrl -c Brelvik").status, 0);
        EXPECT_EQ(started->wait_for_exit(testing::ending_bound), std::optional<int>(0));
    }
    testing::write_file(scratch_.shader("tav-balls.frag"),
                        "#version 330\nout vec4 c;\nvoid main() { c = ; }\n");
    DemoLaunch launch;
    launch.with_standin = false;
    // A prompt on the Unix side's console: what it says there reaches the test (Wine passes on
    // nothing of a console window that it made for a prompt).
    launch.prefix = {BRELVIK_WINE_RUN, BRELVIK_WINE_PREFIX, "cmd", "/c"};
    launch.binary = windows_path(watch);
    launch.environment = {{"LD_LIBRARY_PATH", ""}};
    auto prompt = DemoSession(*session_).start(scratch_, launch, folder);
    bool box_seen = false;
    eventually(
        [&] {
            box_seen = box_seen || !box_text().empty();
            return !prompt->running();
        },
        window_bound);
    ASSERT_FALSE(prompt->running()) << "a box or something else waits: " << prompt->output();
    EXPECT_FALSE(box_seen);
    const std::string said = unix_lines(prompt->output());
    EXPECT_NE(said.find("brelvik: fatal error: "), std::string::npos) << said;
    EXPECT_NE(said.find("tav-balls.frag"), std::string::npos) << said;
}

// The watch program's one whole run: its window, both scenes as the capture draws them, its own
// end, and its context released before its window.
TEST_F(WindowsProgramTest, TheWatchCoversTheScreenPlaysBothScenesAsCapturedAndEndsWithZero) {
    auto watch = start_watch(true);
    ASSERT_TRUE(eventually([&] { return this->demo().window_shown(); }, window_bound))
        << watch->output();
    const auto shown = std::chrono::steady_clock::now();
    EXPECT_TRUE(eventually([&] { return this->demo().fullscreen(); }, 10s))
        << session_->run("xwininfo -name Brelvik; xprop -name Brelvik _NET_WM_STATE").output;
    EXPECT_NE(session_->run("xprop -name Brelvik WM_NAME").output.find("\"Brelvik\""),
              std::string::npos);
    // Keys other than Escape and Q, and the pointer, change nothing.
    session_->run("xdotool key space Return Right; xdotool mousemove 300 200 click 1");
    // Taken on the watch's own clock, as its frames tell it: the balls at 6 s, and the fractal at
    // 21 s, within a second where its parameters hold, so that the frame before, which sets them,
    // does not matter.
    const auto once_shown = [&](int elapsed_ms) {
        EXPECT_TRUE(eventually(
            [&] {
                const auto frames = presented_frames(frames_log_);
                return !frames.empty() && frames.back().elapsed_ms() >= elapsed_ms;
            },
            window_bound));
        return screen_picture();
    };
    const ScreenPicture balls = once_shown(6000);
    const ScreenPicture fractals = once_shown(20950);
    EXPECT_NE(balls.rgb, fractals.rgb) << "the picture at 6 s and at 21 s";
    const auto status = watch->wait_for_exit(60s);
    ASSERT_TRUE(status.has_value()) << "still running after the timeline";
    EXPECT_EQ(*status, 0) << watch->output();
    EXPECT_EQ(watch->output(), "");
    EXPECT_GE(std::chrono::steady_clock::now() - shown, 29s);
    const std::vector<PresentedFrame> frames = presented_frames(frames_log_);
    EXPECT_TRUE(shows_a_frame_as_captured(balls, frames, "balls"));
    EXPECT_TRUE(shows_a_frame_as_captured(fractals, frames, "fractals"));
    expect_each_context_released_before_its_window();
}

TEST_F(WindowsProgramTest, EscapeAndTheCloseRequestEndTheWatchWithZero) {
    const std::pair<const char*, const char*> ends[] = {
        {"Escape", "xdotool search --name '^Brelvik$' windowactivate --sync key Escape"},
        {"the close request", "wmctrl -c Brelvik"},
    };
    for (const auto& [name, command] : ends) {
        SCOPED_TRACE(name);
        std::filesystem::remove(standin_log_);
        auto watch = start_watch(true);
        ASSERT_TRUE(eventually([&] { return this->demo().window_shown(); }, window_bound))
            << watch->output();
        std::this_thread::sleep_for(2s);
        ASSERT_EQ(session_->run(command).status, 0);
        const auto status = watch->wait_for_exit(testing::ending_bound);
        ASSERT_TRUE(status.has_value()) << "still running after " << name;
        EXPECT_EQ(*status, 0) << watch->output();
        EXPECT_TRUE(eventually([&] { return !this->demo().window_shown(); }, 10s));
        expect_each_context_released_before_its_window();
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
