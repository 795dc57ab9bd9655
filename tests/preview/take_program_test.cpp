// The preview's R under Xvfb: the take is the capture's video of the loop's range, takes a fresh
// name, and leaves nothing when it is abandoned or the preview ends during it.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/demo_harness.hpp"
#include "tavolune/shader_folder.hpp"

namespace brelvik::preview {
namespace {

using namespace std::chrono_literals;
using testing::ChildProcess;
using testing::eventually;

class TakeProgramTest : public ::testing::Test {
protected:
    void SetUp() override { x_ = &testing::shared_x_session(); }

    // The preview paused at at_ms in the scratch folder, its window found and drawn.
    void start(int at_ms) {
        preview_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{BRELVIK_PREVIEW, "--size", "960x540", "--at",
                                     std::to_string(at_ms)},
            std::map<std::string, std::string>{
                {"DISPLAY", x_->display()}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", "x11"}},
            scratch_.path().string());
        ASSERT_TRUE(eventually(
            [&] {
                const auto found =
                    x_->run("xdotool search --pid " + std::to_string(preview_->pid()));
                if (found.status != 0 || found.output.empty()) return false;
                window_ = found.output.substr(0, found.output.find('\n'));
                return true;
            },
            30s))
            << preview_->output();
        ASSERT_TRUE(eventually([&] { return title().find(" s — ") != std::string::npos; }, 30s))
            << preview_->output();
    }

    std::string title() const {
        const std::string property =
            x_->run("LC_ALL=C.UTF-8 xprop -id " + window_ + " _NET_WM_NAME").output;
        const auto open = property.find('"');
        const auto close = property.rfind('"');
        if (open == std::string::npos || close == open) return property;
        return property.substr(open + 1, close - open - 1);
    }

    void keys(const std::string& names) const {
        ASSERT_EQ(
            x_->run("xdotool windowactivate --sync " + window_ + " key --delay 50 " + names).status,
            0);
    }

    // [ at the time shown, then seconds on, then ]: the loop, as the title says.
    void set_loop(int seconds) {
        std::string presses = "bracketleft";
        for (int i = 0; i < seconds; ++i) presses += " Right";
        keys(presses + " bracketright");
        ASSERT_TRUE(eventually([&] { return title().find(" — loop ") != std::string::npos; }, 10s))
            << title();
    }

    std::filesystem::path shaders() const { return scratch_.shader("x").parent_path(); }
    // A take's name as the preview says it: in the shader folder as it finds it, from its own
    // working directory.
    static std::string said(const std::string& name) {
        return (std::filesystem::path(std::string(tavolune::demo_shader_folder)) / name).string();
    }

    // The names in the shader folder that a take made: finished or partial.
    std::vector<std::string> take_files() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(shaders())) {
            const std::string name = entry.path().filename().string();
            if (name.find("brelvik-take") != std::string::npos) names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // Whether a program still runs that writes into a file held by this preview.
    bool encoder_running(pid_t preview) const {
        return testing::run_command("pgrep -f '/pro[c]/" + std::to_string(preview) + "/fd/'")
                   .status == 0;
    }

    testing::XSession* x_ = nullptr;
    testing::ScratchDirectory scratch_;
    std::unique_ptr<ChildProcess> preview_;
    std::string window_;
};

// Each decoded frame's checksum, in order, as ffmpeg's framemd5 gives them.
std::vector<std::string> frame_hashes(const std::filesystem::path& video) {
    const auto result = testing::run_command("ffmpeg -loglevel error -i '" + video.string() +
                                             "' -map 0:v -f framemd5 -");
    EXPECT_EQ(result.status, 0) << video;
    std::vector<std::string> hashes;
    std::istringstream lines(result.output);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#') continue;
        hashes.push_back(line.substr(line.find_last_of(',') + 1));
    }
    return hashes;
}

std::string stream_facts(const std::filesystem::path& video) {
    return testing::run_command(
               "ffprobe -v error -select_streams v:0 -count_frames -show_entries "
               "stream=width,height,r_frame_rate,nb_read_frames,pix_fmt -of "
               "csv=p=0 '" +
               video.string() + "'")
        .output;
}

TEST_F(TakeProgramTest, RWritesTheCapturesVideoOfTheLoopUnderAFreshName) {
    start(2000);
    set_loop(1);
    // A finished file at the first name is the maker's: the take never replaces it.
    const auto first = shaders() / "brelvik-take-2000-3000.mp4";
    testing::write_file(first, "an earlier take\n");
    keys("r");
    const std::string take_name = "brelvik-take-2000-3000-1.mp4";
    const auto take = shaders() / take_name;
    ASSERT_TRUE(eventually(
        [&] {
            return preview_->output().find("wrote " + said(take_name) +
                                           " (61 frames, 1920\u00d71080, ") != std::string::npos;
        },
        100s))
        << preview_->output();
    EXPECT_EQ(testing::read_file(first), "an earlier take\n");
    EXPECT_EQ(take_files(), (std::vector<std::string>{"brelvik-take-2000-3000-1.mp4",
                                                      "brelvik-take-2000-3000.mp4"}))
        << "no partial file stays";

    const auto captured = scratch_.path() / "captured.mp4";
    const auto result =
        testing::run_command("cd " + scratch_.path().string() + " && " + BRELVIK_CAPTURE +
                             " --from 2000 --to 3000 --out " + captured.string() + " 2>&1");
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(stream_facts(take), stream_facts(captured));
    EXPECT_EQ(stream_facts(take), "1920,1080,yuv420p,60/1,61\n");
    const auto take_frames = frame_hashes(take);
    EXPECT_EQ(take_frames.size(), 61u);
    EXPECT_TRUE(take_frames == frame_hashes(captured)) << "every decoded frame is the capture's";

    // The preview plays on afterwards, and a second take takes the next free name.
    keys("r");
    ASSERT_TRUE(eventually(
        [&] {
            return preview_->output().find("wrote " + said("brelvik-take-2000-3000-2.mp4")) !=
                   std::string::npos;
        },
        100s))
        << preview_->output();
    keys("Escape");
    EXPECT_EQ(preview_->wait_for_exit(20s), 0) << preview_->output();
}

TEST_F(TakeProgramTest, WithoutALoopRSaysHowToSetOne) {
    start(2000);
    keys("r");
    EXPECT_TRUE(eventually(
        [&] {
            return preview_->output().find("set its start and end with [ and ]") !=
                   std::string::npos;
        },
        10s))
        << preview_->output();
    EXPECT_TRUE(take_files().empty());
    keys("Escape");
    EXPECT_EQ(preview_->wait_for_exit(20s), 0) << preview_->output();
}

// R again, Ctrl+C at the terminal and the window's close, each in the middle of a take: no part
// of the video stays, no encoder outlives it, and nothing waits.
TEST_F(TakeProgramTest, ATakeAbandonedOrEndedMidwayLeavesNothing) {
    const std::vector<std::pair<std::string, std::function<void()>>> endings = {
        {"R again", [this] { keys("r"); }},
        {"Ctrl+C", [this] { preview_->signal(SIGINT); }},
        {"the window's close", [this] { ASSERT_EQ(x_->run("wmctrl -i -c " + window_).status, 0); }},
    };
    for (const auto& [ending, end] : endings) {
        SCOPED_TRACE(ending);
        start(2000);
        set_loop(8);
        keys("r");
        // The encoder is writing its partial file.
        ASSERT_TRUE(eventually([&] { return !take_files().empty(); }, 30s)) << preview_->output();
        const pid_t pid = preview_->pid();
        ASSERT_TRUE(eventually([&] { return encoder_running(pid); }, 30s));
        std::this_thread::sleep_for(1s);
        end();
        if (ending == "R again") {
            EXPECT_TRUE(eventually(
                [&] {
                    return preview_->output().find("the take is abandoned") != std::string::npos;
                },
                10s))
                << preview_->output();
            EXPECT_TRUE(eventually([&] { return !encoder_running(pid); }, 10s));
            EXPECT_TRUE(take_files().empty());
            keys("Escape");
        }
        EXPECT_EQ(preview_->wait_for_exit(20s), 0) << preview_->output();
        EXPECT_EQ(take_files(), std::vector<std::string>{});
        EXPECT_FALSE(encoder_running(pid));
        EXPECT_EQ(preview_->output().find("wrote "), std::string::npos);
    }
}

}  // namespace
}  // namespace brelvik::preview
