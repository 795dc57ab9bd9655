// The brelvik command as the desktop's menu and a terminal start it, under Xvfb with a window
// manager: the demo's own words untouched, the advice after them, and a dialog from the menu only.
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

TEST_F(LauncherProgramTest, FromTheMenuAFailureIsAlsoADialogWhoseFirstButtonStartsTheWatchMode) {
    const std::string demo_words = demos_own_words();
    ASSERT_NE(demo_words.find("16 samples per pixel (at most 4)"), std::string::npos) << demo_words;
    const std::vector<std::string> command = menu_command_line();
    ASSERT_EQ(command, (std::vector<std::string>{BRELVIK_COMMAND, "--from-menu"}));

    auto menu = start(command);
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

TEST_F(LauncherProgramTest, ClosingTheDialogEndsWithTheDemosStatusAndStartsNothing) {
    auto menu = start(menu_command_line(), {{"TMPDIR", "/nonexistent/brelvik-tmp"}});
    ASSERT_TRUE(eventually([&] { return dialog_shown(); }, 60s)) << menu->output();
    press_in_dialog("Escape");
    const auto status = menu->wait_for_exit(testing::ending_bound);
    ASSERT_TRUE(status.has_value()) << "Escape did not close the dialog";
    EXPECT_EQ(*status, 1);
    std::this_thread::sleep_for(2s);
    EXPECT_FALSE(watch_shown());
}

TEST_F(LauncherProgramTest, FromATerminalTheAdviceFollowsTheDemosWordsAndNoDialogShows) {
    const std::string demo_words = demos_own_words();
    // A TMPDIR that does not exist loses nothing: the launcher keeps no file.
    for (const char* temporary : {"/tmp", "/nonexistent/brelvik-tmp"}) {
        SCOPED_TRACE(temporary);
        auto terminal = start({BRELVIK_COMMAND}, {{"TMPDIR", temporary}});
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
    }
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
        {"--help", 0, "usage: brelvik [--from-menu]\n"},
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
