// The real brelvik-capture binary: what it writes, and how it refuses what it cannot do.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "capture/image_compare.hpp"
#include "png_file.hpp"
#include "support/child_process.hpp"
#include "support/temporary_directory.hpp"

namespace brelvik::capture {
namespace {

using namespace std::chrono_literals;

class CaptureProgramTest : public ::testing::Test {
protected:
    // Runs the capture from the repository root; its exit status and everything it printed.
    testing::CommandResult capture(const std::vector<std::string>& arguments,
                                   std::map<std::string, std::string> environment = {}) {
        std::vector<std::string> command{BRELVIK_CAPTURE};
        command.insert(command.end(), arguments.begin(), arguments.end());
        testing::ChildProcess process(command, environment, BRELVIK_SOURCE_DIR);
        const auto status = process.wait_for_exit(120s);
        return {status.value_or(-1), process.output()};
    }

    static std::string capture_with_terminal(const std::string& command) {
        testing::ChildProcess process({"script", "-qec", command, "/dev/null"}, {},
                                      BRELVIK_SOURCE_DIR);
        process.wait_for_exit(std::chrono::seconds(60));
        return process.output();
    }

    std::vector<std::uint8_t> picture(const std::filesystem::path& path, int& width, int& height) {
        return read_png(path.string(), width, height);
    }

    testing::TemporaryDirectory scratch_{"capture"};
    const std::filesystem::path& out_ = scratch_.path();
};

TEST_F(CaptureProgramTest, AStillIsAPictureOfTheAskedSizeThatIsNotBlank) {
    const auto result =
        capture({"--at", "6000", "--size", "320x180", "--out", (out_ / "still.png").string()});
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(result.output, "") << "quiet when not on a terminal";
    int width = 0;
    int height = 0;
    const auto rgb = picture(out_ / "still.png", width, height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 180);
    std::vector<std::uint8_t> black(rgb.size(), 0);
    EXPECT_GT(testing::mean_difference(rgb, black), 20.0);
    EXPECT_FALSE(std::filesystem::exists(out_ / "still.png.partial"));
}

TEST_F(CaptureProgramTest, FramesChangeOverTimeAndTheSceneSwitchesAtTwelveSeconds) {
    const auto result = capture({"--from", "11900", "--to", "12100", "--fps", "30", "--size",
                                 "160x90", "--out", (out_ / "frames").string()});
    ASSERT_EQ(result.status, 0) << result.output;
    // At 30 frames per second: frames 357 (11900 ms) to 363 (12100 ms); 360 is the first at 12000.
    std::vector<std::vector<std::uint8_t>> frames;
    for (int index = 357; index <= 363; ++index) {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%05d.png", index);
        int width = 0;
        int height = 0;
        frames.push_back(picture(out_ / "frames" / name, width, height));
    }
    ASSERT_FALSE(std::filesystem::exists(out_ / "frames" / "frame-00356.png"))
        << "the lead-in frame is not written";
    const double across_the_switch = testing::mean_difference(frames[2], frames[3]);
    for (std::size_t i = 0; i + 1 < frames.size(); ++i) {
        const double step = testing::mean_difference(frames[i], frames[i + 1]);
        EXPECT_GT(step, 0.0) << "frame " << 357 + i << " and the next are identical";
        if (i != 2) {
            EXPECT_GT(across_the_switch, 3.0 * step) << "frame " << 357 + i;
        }
    }
}

TEST_F(CaptureProgramTest, RawFramesAreWholeRgbFramesOnStandardOutput) {
    const auto result = capture({"--raw", "--from", "0", "--to", "100", "--size", "64x36"});
    ASSERT_EQ(result.status, 0);
    // Frames 0 to 6 at 60 per second end at 100 ms.
    EXPECT_EQ(result.output.size(), 7u * 64 * 36 * 3);
}

TEST_F(CaptureProgramTest, TheContactSheetIsAGridOfThirtyFrames) {
    const auto result =
        capture({"--sheet", "--size", "960x540", "--out", (out_ / "sheet.png").string()});
    ASSERT_EQ(result.status, 0) << result.output;
    int width = 0;
    int height = 0;
    picture(out_ / "sheet.png", width, height);
    EXPECT_EQ(width, 6 * 160);
    EXPECT_EQ(height, 5 * 90);
}

// An ffmpeg of the test's own on PATH: it keeps what it is sent under the name it is given last,
// and records its arguments, or fails on purpose.
std::string fake_ffmpeg(const std::filesystem::path& folder, bool succeeds) {
    const std::filesystem::path script = folder / "ffmpeg";
    testing::ChildProcess(
        {"sh", "-c",
         "printf '%s\\n' '#!/bin/sh' 'echo \"$@\" > \"$(dirname \"$0\")/arguments\"' "
         "'for last; do :; done' " +
             std::string(succeeds ? "'cat > \"$last\"'" : "'cat > /dev/null; exit 1'") + " > '" +
             script.string() + "' && chmod +x '" + script.string() + "'"},
        {})
        .wait_for_exit(std::chrono::seconds(10));
    return folder.string() + ":/usr/bin:/bin";
}

TEST_F(CaptureProgramTest, AVideoGoesThroughFfmpegAndAppearsOnlyWhenItSucceeds) {
    const std::string video = (out_ / "demo.mp4").string();
    const auto result =
        capture({"--from", "0", "--to", "50", "--fps", "60", "--size", "32x18", "--out", video},
                {{"PATH", fake_ffmpeg(out_, true)}});
    ASSERT_EQ(result.status, 0) << result.output;
    // Frames 0, 17, 33 and 50 ms, raw RGB, as ffmpeg was told.
    EXPECT_EQ(std::filesystem::file_size(video), 4u * 32 * 18 * 3);
    const std::string arguments = testing::read_file(out_ / "arguments");
    EXPECT_NE(arguments.find("-f rawvideo -pix_fmt rgb24 -s 32x18 -r 60 -i -"), std::string::npos)
        << arguments;
    EXPECT_FALSE(std::filesystem::exists(video + ".partial.mp4"));

    const std::string failing = (out_ / "failing.mp4").string();
    const auto failed = capture({"--from", "0", "--to", "50", "--size", "32x18", "--out", failing},
                                {{"PATH", fake_ffmpeg(out_, false)}});
    EXPECT_EQ(failed.status, 1);
    EXPECT_NE(failed.output.find("ffmpeg failed to encode " + failing), std::string::npos)
        << failed.output;
    EXPECT_FALSE(std::filesystem::exists(failing));
    EXPECT_FALSE(std::filesystem::exists(failing + ".partial.mp4"));
}

TEST_F(CaptureProgramTest, ShowsProgressOnATerminal) {
    // script(1) gives the capture a terminal for standard error.
    const std::string command = std::string(BRELVIK_CAPTURE) +
                                " --from 0 --to 100 --size 32x18 --out " +
                                (out_ / "frames").string();
    const auto result = capture_with_terminal(command);
    EXPECT_NE(result.find("frame 7 of 7"), std::string::npos) << result;
    EXPECT_NE(result.find("fps"), std::string::npos) << result;
}

TEST_F(CaptureProgramTest, RefusesWithOneLineAndLeavesNoFileBehind) {
    struct Case {
        std::vector<std::string> arguments;
        std::map<std::string, std::string> environment;
        int status;
        std::string says;
        std::string must_not_exist;
    };
    const std::string video = (out_ / "demo.mp4").string();
    const Case cases[] = {
        {{"--fps", "fast"}, {}, 2, "--fps wants a number, not fast", ""},
        {{"--at", "100", "--out", "/proc/no/such/still.png"},
         {},
         1,
         "cannot write /proc/no/such/still.png",
         ""},
        {{"--out", video, "--from", "0", "--to", "50"},
         {{"PATH", "/nonexistent"}},
         1,
         "needs ffmpeg on PATH",
         video},
    };
    for (const Case& c : cases) {
        const auto result = capture(c.arguments, c.environment);
        EXPECT_EQ(result.status, c.status) << result.output;
        EXPECT_NE(result.output.find(c.says), std::string::npos) << result.output;
        EXPECT_EQ(std::count(result.output.begin(), result.output.end(), '\n'), 1) << result.output;
        if (!c.must_not_exist.empty()) {
            EXPECT_FALSE(std::filesystem::exists(c.must_not_exist));
            EXPECT_FALSE(std::filesystem::exists(c.must_not_exist + ".partial.mp4"));
        }
    }
}

}  // namespace
}  // namespace brelvik::capture
