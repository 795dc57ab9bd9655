// The brelvik command as the desktop's menu and a terminal start it, and make run's script, under
// Xvfb with a window manager: the demo's own words untouched, the watch mode in its place where the
// display lacks the samples, and a dialog from the menu only, for any other failure.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/demo_harness.hpp"

namespace brelvik {
namespace {

using namespace std::chrono_literals;
using testing::ChildProcess;
using testing::eventually;

const std::string package_advice =
    "This display cannot show the demo live with 16 samples, but it can be watched here all the "
    "same:\n"
    "    brelvik-preview --watch    # the same picture live, fullscreen, at the sample count the "
    "display offers\n"
    "    brelvik-capture --fps 60 --size 1920x1080 --out brelvik.mp4    # a video to play with any "
    "player (needs ffmpeg)\n";

const std::string watch_instead =
    "This display can't show the demo at full quality (it offers fewer than 16 samples per pixel), "
    "so brelvik-preview --watch plays it instead.\n";

// The desktop entry's command line, with the package's brelvik command replaced by this build's.
std::vector<std::string> menu_command_line() {
    std::ifstream entry(std::filesystem::path(BRELVIK_SOURCE_DIR) /
                        "packaging/linux/brelvik.desktop");
    std::vector<std::string> words;
    for (std::string line; std::getline(entry, line);) {
        if (!line.starts_with("Exec=")) continue;
        std::istringstream exec(line.substr(5));
        for (std::string word; exec >> word;) words.push_back(word);
    }
    if (!words.empty() && words.front() == "brelvik") words.front() = BRELVIK_COMMAND;
    return words;
}

class LauncherProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        session_ = &testing::shared_x_session();
        ASSERT_TRUE(eventually([&] { return !dialog_shown() && !watch_shown(); }, 20s));
    }

    // Without the GL stand-in: the software rasteriser's 4 samples, as most viewers' displays.
    std::unique_ptr<ChildProcess> start(const std::vector<std::string>& command,
                                        const std::map<std::string, std::string>& more = {},
                                        const std::string& folder = BRELVIK_SOURCE_DIR) const {
        // Where the package's programs are found: brelvik-preview among them.
        std::string path = BRELVIK_PROGRAMS_DIR;
        path += ':';
        path += std::getenv("PATH");
        std::map<std::string, std::string> environment = {
            {"DISPLAY", session_->display()}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", "x11"},
            {"SDL_OPENGL_LIBRARY", ""},       {"PATH", path},
        };
        for (const auto& [name, value] : more) environment[name] = value;
        return std::make_unique<ChildProcess>(command, environment, folder);
    }
    // What the demo alone writes on this display, run from the same folder.
    std::string demos_own_words() const {
        auto demo = start({BRELVIK_BINARY});
        EXPECT_EQ(demo->wait_for_exit(20s), std::optional<int>(1));
        return demo->output();
    }
    // SDL's dialog: titled "Brelvik" as the demo's window is, but a window of the dialog type.
    static constexpr const char* find_dialog =
        "for id in $(wmctrl -l | awk '/ Brelvik$/ { print $1 }'); do "
        "xprop -id $id _NET_WM_WINDOW_TYPE | grep -q _NET_WM_WINDOW_TYPE_DIALOG && echo $id; "
        "done";
    bool dialog_shown() const { return !session_->run(find_dialog).output.empty(); }
    // The watch mode's title is "Brelvik", its time, its scene and its state.
    bool watch_shown() const {
        return session_->run("wmctrl -l | grep -q ' Brelvik — .* — playing'").status == 0;
    }
    // The demo's words, then the launcher's one line, then the watch mode plays in the demo's
    // place: no dialog shows on the way, and the watch's end (on a close request) is the command's.
    void watch_plays_instead(ChildProcess& command, const std::string& demo_words) const {
        bool dialog_seen = false;
        eventually(
            [&] {
                dialog_seen = dialog_seen || dialog_shown();
                return watch_shown() || !command.running();
            },
            60s);
        ASSERT_TRUE(watch_shown()) << session_->run("wmctrl -l").output << command.output();
        EXPECT_FALSE(dialog_seen);
        EXPECT_TRUE(command.output().starts_with(demo_words + watch_instead)) << command.output();
        ASSERT_EQ(session_->run("wmctrl -c 'Brelvik — '").status, 0);
        const auto status = command.wait_for_exit(testing::ending_bound);
        ASSERT_TRUE(status.has_value()) << "the watch mode did not end on a close request";
        EXPECT_EQ(*status, 0) << command.output();
        EXPECT_FALSE(dialog_shown());
    }
    void press_in_dialog(const std::string& key) const {
        std::string command = "id=$(";
        command += find_dialog;
        command += " | head -1); wmctrl -i -a $id; sleep 0.3; xdotool key ";
        command += key;
        session_->run(command);
    }
    // SDL shows its dialog from a process of its own: one whose launcher a failed test has killed
    // would stay.
    void TearDown() override {
        std::string command = "for id in $(";
        command += find_dialog;
        command += "); do wmctrl -i -c $id; done";
        session_->run(command);
    }

    static inline testing::XSession* session_ = nullptr;
};

TEST_F(LauncherProgramTest, OnFourSamplesTheWatchModePlaysInsteadFromATerminalAndFromTheMenu) {
    const std::string demo_words = demos_own_words();
    ASSERT_NE(demo_words.find("16 samples per pixel (at most 4)"), std::string::npos) << demo_words;
    const std::vector<std::string> menu = menu_command_line();
    ASSERT_EQ(menu, (std::vector<std::string>{BRELVIK_COMMAND, "--from-menu"}));
    struct Case {
        const char* name;
        std::vector<std::string> command;
        std::map<std::string, std::string> environment;
    };
    // A TMPDIR that does not exist loses nothing: the launcher keeps no file.
    const Case cases[] = {
        {"a terminal", {BRELVIK_COMMAND}, {}},
        {"a terminal without a temporary folder",
         {BRELVIK_COMMAND},
         {{"TMPDIR", "/nonexistent/brelvik-tmp"}}},
        {"the menu entry's command line", menu, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto command = start(c.command, c.environment);
        watch_plays_instead(*command, demo_words);
    }
}

// make run's script, with no brelvik-preview on the PATH: the one beside the checkout's demo.
TEST_F(LauncherProgramTest, MakeRunPlaysTheCheckoutsWatchModeBesideItsDemo) {
    const std::string demo_words = demos_own_words();
    auto run =
        start({"bash", std::string(BRELVIK_SOURCE_DIR) + "/scripts/run-demo.sh", BRELVIK_BINARY},
              {{"PATH", "/usr/bin:/bin"}});
    watch_plays_instead(*run, demo_words);
}

TEST_F(LauncherProgramTest, TheDemoAloneFromATerminalNamesTheOtherWaysAndEndsWithItsStatus) {
    const std::string demo_words = demos_own_words();
    auto terminal = start({BRELVIK_COMMAND, "--demo-only"});
    bool dialog_seen = false;
    eventually(
        [&] {
            dialog_seen = dialog_seen || dialog_shown();
            return !terminal->running();
        },
        30s);
    EXPECT_EQ(terminal->wait_for_exit(1s), std::optional<int>(1)) << terminal->output();
    EXPECT_FALSE(dialog_seen);
    EXPECT_EQ(terminal->output(), demo_words + package_advice);
    EXPECT_FALSE(watch_shown());

    // make run's, with the launcher's option passed on: the checkout's ways, after the demo's line.
    auto run = start({"bash", std::string(BRELVIK_SOURCE_DIR) + "/scripts/run-demo.sh",
                      BRELVIK_BINARY, "--demo-only"});
    const auto status = run->wait_for_exit(60s);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 1) << "the demo's own status";
    const std::string output = run->output();
    const auto fatal = output.find("brelvik: fatal error: cannot create the window");
    const auto hint = output.find("make watch");
    const auto web = output.find("make web");
    const auto video = output.find("make video");
    ASSERT_NE(fatal, std::string::npos) << output;
    ASSERT_NE(hint, std::string::npos) << output;
    ASSERT_NE(web, std::string::npos) << output;
    ASSERT_NE(video, std::string::npos) << output;
    EXPECT_LT(fatal, hint) << "the hint comes after the demo's own line";
    EXPECT_LT(hint, video) << "watching live comes first";
    EXPECT_LT(web, video) << "the browser, beside the video";
    EXPECT_NE(output.find("brelvik-capture --fps 60 --size 1920x1080 --out brelvik.mp4"),
              std::string::npos)
        << output;
    EXPECT_FALSE(watch_shown());

    // Where the demo runs, the script adds nothing and passes the status on.
    auto ended = start({"bash", std::string(BRELVIK_SOURCE_DIR) + "/scripts/run-demo.sh", "false"});
    EXPECT_EQ(ended->wait_for_exit(testing::ending_bound), 1);
    EXPECT_EQ(ended->output(), "");
}

TEST_F(LauncherProgramTest, TheDemoAloneFromTheMenuIsADialogWhoseFirstButtonStartsTheWatchMode) {
    const std::string demo_words = demos_own_words();
    auto menu = start({BRELVIK_COMMAND, "--from-menu", "--demo-only"});
    ASSERT_TRUE(eventually([&] { return dialog_shown(); }, 60s)) << menu->output();
    EXPECT_EQ(menu->output(), demo_words + package_advice) << "the demo's words stay as they are";
    std::this_thread::sleep_for(1s);
    EXPECT_TRUE(menu->running()) << "the dialog waits for the viewer";
    press_in_dialog("Return");
    EXPECT_TRUE(eventually([&] { return watch_shown(); }, 60s))
        << session_->run("wmctrl -l").output << menu->output();
    EXPECT_TRUE(eventually([&] { return !dialog_shown(); }, 10s));
    ASSERT_EQ(session_->run("wmctrl -c 'Brelvik — '").status, 0);
    const auto status = menu->wait_for_exit(testing::ending_bound);
    ASSERT_TRUE(status.has_value()) << "the watch mode did not end on a close request";
    EXPECT_EQ(*status, 0) << menu->output();
}

TEST_F(LauncherProgramTest, ClosingTheDemoAlonesDialogEndsWithTheDemosStatusAndStartsNothing) {
    auto menu = start({BRELVIK_COMMAND, "--from-menu", "--demo-only"},
                      {{"TMPDIR", "/nonexistent/brelvik-tmp"}});
    ASSERT_TRUE(eventually([&] { return dialog_shown(); }, 60s)) << menu->output();
    press_in_dialog("Escape");
    const auto status = menu->wait_for_exit(testing::ending_bound);
    ASSERT_TRUE(status.has_value()) << "Escape did not close the dialog";
    EXPECT_EQ(*status, 1);
    std::this_thread::sleep_for(2s);
    EXPECT_FALSE(watch_shown());
}

TEST_F(LauncherProgramTest, AFailureOfAnotherKindFromTheMenuOffersNothingButClose) {
    const testing::ScratchDirectory scratch;
    testing::write_file(scratch.shader("tav-balls.frag"),
                        "#version 330\nout vec4 c;\nvoid main() { c = ; }\n");
    // 16 samples through the stand-in: the window is made and the balls' shader is refused.
    auto menu = start({BRELVIK_LAUNCHER, "package", BRELVIK_BINARY, "--from-menu"},
                      {{"SDL_OPENGL_LIBRARY", BRELVIK_GL_STANDIN}}, scratch.path().string());
    ASSERT_TRUE(eventually([&] { return dialog_shown(); }, 60s)) << menu->output();
    EXPECT_NE(menu->output().find("brelvik: fatal error: "), std::string::npos) << menu->output();
    EXPECT_EQ(menu->output().find("This display cannot show"), std::string::npos) << menu->output();
    press_in_dialog("Return");  // its one button
    const auto status = menu->wait_for_exit(testing::ending_bound);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 1);
    std::this_thread::sleep_for(2s);
    EXPECT_FALSE(watch_shown());
}

TEST_F(LauncherProgramTest, TheCommandAnswersHelpAndVersionAsTheToolsDoWithoutStartingTheDemo) {
    struct Case {
        std::string argument;
        int status;
        std::string output_start;
    };
    const Case cases[] = {
        {"--version", 0, std::string("brelvik ") + BRELVIK_TEST_VERSION + "\n"},
        {"--help", 0, "usage: brelvik [--from-menu] [--demo-only]\n"},
        {"--fullscreen", 2, "brelvik: unknown option --fullscreen (--help lists the options)\n"},
    };
    for (const Case& c : cases) {
        auto command = start({BRELVIK_COMMAND, c.argument});
        EXPECT_EQ(command->wait_for_exit(10s), std::optional<int>(c.status)) << c.argument;
        EXPECT_TRUE(command->output().starts_with(c.output_start)) << command->output();
        if (c.argument == "--version") {
            EXPECT_EQ(command->output(), c.output_start);
        }
    }
    EXPECT_FALSE(dialog_shown());
}

}  // namespace
}  // namespace brelvik
