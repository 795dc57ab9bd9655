// The real brelvik-capture binary: what it writes, and how it refuses what it cannot do.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/child_process.hpp"
#include "support/image_compare.hpp"
#include "support/png_reading.hpp"
#include "support/temporary_directory.hpp"

namespace brelvik::capture {
namespace {

using namespace std::chrono_literals;

// Each test gets its own temporary directory, out_, for what the capture writes. capture runs the
// binary from the source root with the given environment. It returns the exit status and all the
// text printed on either stream, with -1 as the status if the program has not exited within 120 s.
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

    // script -q -e -c runs the command under a terminal with /dev/null as its typescript, so the
    // capture sees a terminal on standard error. Only the printed text is used, not the status.
    static std::string capture_with_terminal(const std::string& command) {
        testing::ChildProcess process({"script", "-qec", command, "/dev/null"}, {},
                                      BRELVIK_SOURCE_DIR);
        process.wait_for_exit(std::chrono::seconds(60));
        return process.output();
    }

    // width and height are filled in from the file. The returned pixels are three bytes each, row
    // by row.
    std::vector<std::uint8_t> picture(const std::filesystem::path& path, int& width, int& height) {
        return testing::read_png(path.string(), width, height);
    }

    // scratch_ is declared before out_, so it is built first, and out_ refers to the path of a
    // directory that already exists and lasts as long as the fixture.
    testing::TemporaryDirectory scratch_{"capture"};
    const std::filesystem::path& out_ = scratch_.path();
};

// Off a terminal the capture prints only its closing line. A mean difference above 20 from an
// all-black picture of the same size shows the still is not blank. No .partial file may be left
// beside it.
TEST_F(CaptureProgramTest, AStillIsAPictureOfTheAskedSizeThatIsNotBlank) {
    const auto result =
        capture({"--at", "6000", "--size", "320x180", "--out", (out_ / "still.png").string()});
    ASSERT_EQ(result.status, 0) << result.output;
    // The size in the closing line is the file's bytes over 1000 with one decimal: 12345 bytes
    // prints as 12.3 kB.
    char size[32];
    std::snprintf(size, sizeof size, "%.1f kB",
                  static_cast<double>(std::filesystem::file_size(out_ / "still.png")) / 1000.0);
    EXPECT_EQ(result.output,
              "wrote " + (out_ / "still.png").string() + " (1 frame, 320\u00d7180, " + size + ")\n")
        << "no progress when not on a terminal, only the closing line";
    int width = 0;
    int height = 0;
    const auto rgb = picture(out_ / "still.png", width, height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 180);
    std::vector<std::uint8_t> black(rgb.size(), 0);
    EXPECT_GT(testing::mean_difference(rgb, black), 20.0);
    EXPECT_FALSE(std::filesystem::exists(out_ / "still.png.partial"));
}

// At 30 per second, frame n lies at n * 1000 / 30 ms. Every two consecutive frames must differ,
// and the pair across the switch must differ by more than three times any other pair.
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
    // frames[2] and frames[3] are indexes 359 (11967 ms) and 360 (12000 ms): the last frame before
    // the switch and the first after it.
    const double across_the_switch = testing::mean_difference(frames[2], frames[3]);
    for (std::size_t i = 0; i + 1 < frames.size(); ++i) {
        const double step = testing::mean_difference(frames[i], frames[i + 1]);
        EXPECT_GT(step, 0.0) << "frame " << 357 + i << " and the next are identical";
        // The pair across the switch is skipped, since it would be compared with itself.
        if (i != 2) {
            EXPECT_GT(across_the_switch, 3.0 * step) << "frame " << 357 + i;
        }
    }
}

// Standard output and standard error arrive in one stream here, frames first and the closing line
// last. Each frame is 64 * 36 * 3 = 6912 bytes, and 7 of them make 48384 bytes, shown as 48.4 kB.
// The exact total leaves no room for progress text or any other byte.
TEST_F(CaptureProgramTest, RawFramesAreWholeRgbFramesOnStandardOutput) {
    const auto result = capture({"--raw", "--from", "0", "--to", "100", "--size", "64x36"});
    ASSERT_EQ(result.status, 0);
    // Frames 0 to 6 at 60 per second end at 100 ms; the closing line is on standard error.
    const std::string closing = "wrote standard output (7 frames, 64\u00d736, 48.4 kB)\n";
    ASSERT_EQ(result.output.size(), 7u * 64 * 36 * 3 + closing.size());
    EXPECT_EQ(result.output.substr(7u * 64 * 36 * 3), closing);
}

// The 30 frames are laid out 6 across and 5 down, each cell a sixth of the asked size. 960x540
// gives cells of 160x90, so the sheet is 960x450 in all.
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

// The first frame of a video decoded by the real ffmpeg as RGB, with the given YUV matrix.
std::vector<std::uint8_t> decoded_first_frame(const std::string& video, const char* matrix) {
    // The video's path is single-quoted for the shell. The scale filter reads the stream as
    // limited range with the given matrix and writes full-range RGB, three bytes a pixel, to
    // standard output. That output becomes the returned bytes.
    const auto result = testing::run_command(
        "ffmpeg -v error -i '" + video + "' -frames:v 1 -vf scale=in_color_matrix=" + matrix +
        ":in_range=tv:out_range=pc,format=rgb24 -f rawvideo -");
    EXPECT_EQ(result.status, 0);
    return {result.output.begin(), result.output.end()};
}

// The largest difference between the means of two pictures over a coarse grid of cells, where
// compression noise averages out.
double largest_cell_difference(const std::vector<std::uint8_t>& a,
                               const std::vector<std::uint8_t>& b, int width, int height,
                               int cell) {
    // Only whole cells are compared; a remainder at the right or bottom edge is skipped. Within a
    // cell, one channel's signed differences are summed before the absolute value is taken, so
    // noise in both directions cancels. 320x180 in cells of 20 gives 16 by 9 cells, each checked
    // in its three channels.
    double largest = 0.0;
    for (int top = 0; top + cell <= height; top += cell) {
        for (int left = 0; left + cell <= width; left += cell) {
            for (int channel = 0; channel < 3; ++channel) {
                double sum = 0.0;
                for (int y = top; y < top + cell; ++y) {
                    for (int x = left; x < left + cell; ++x) {
                        // Pixels are packed row by row with three channels each.
                        const std::size_t at =
                            (static_cast<std::size_t>(y) * width + x) * 3 + channel;
                        sum += double(a[at]) - double(b[at]);
                    }
                }
                largest = std::max(largest, std::abs(sum) / (cell * cell));
            }
        }
    }
    return largest;
}

// The still at 1500 ms is the reference. 1500 to 1600 ms at 60 per second is indexes 90 to 96,
// seven frames, so the stream must report nb_frames=7, and its first frame is at the still's time.
TEST_F(CaptureProgramTest, AVideoIsTaggedBt709AndDecodesAsBt709ToThePicturesColours) {
    const auto still =
        capture({"--at", "1500", "--size", "320x180", "--out", (out_ / "still.png").string()});
    ASSERT_EQ(still.status, 0) << still.output;
    int width = 0;
    int height = 0;
    const auto expected = picture(out_ / "still.png", width, height);

    struct Case {
        const char* quality;
        const char* pixel_format;
    };
    for (const Case c : {Case{"standard", "yuv420p"}, Case{"high", "yuv444p"}}) {
        SCOPED_TRACE(c.quality);
        const std::string video = (out_ / (std::string(c.quality) + ".mp4")).string();
        const auto result = capture({"--from", "1500", "--to", "1600", "--size", "320x180",
                                     "--quality", c.quality, "--out", video});
        ASSERT_EQ(result.status, 0) << result.output;
        // A video is written under its name with .partial.mp4 appended, and that name must be gone
        // once the capture ends.
        EXPECT_FALSE(std::filesystem::exists(video + ".partial.mp4"));

        // ffprobe prints one key=value line per entry, and each expected tag is looked for as a
        // substring.
        const auto tags = testing::run_command(
            "ffprobe -v error -select_streams v:0 -show_entries "
            "stream=pix_fmt,color_space,color_primaries,color_transfer,color_range,nb_frames -of "
            "default=noprint_wrappers=1 '" +
            video + "'");
        ASSERT_EQ(tags.status, 0);
        for (const std::string& tag :
             {std::string("pix_fmt=") + c.pixel_format, std::string("color_space=bt709"),
              std::string("color_primaries=bt709"), std::string("color_transfer=bt709"),
              std::string("color_range=tv"), std::string("nb_frames=7")}) {
            EXPECT_NE(tags.output.find(tag), std::string::npos) << tag << " in\n" << tags.output;
        }

        const auto as_bt709 = decoded_first_frame(video, "bt709");
        ASSERT_EQ(as_bt709.size(), expected.size());
        const double bt709_difference =
            largest_cell_difference(as_bt709, expected, width, height, 20);
        // 6 bounds the mean gap of every 20-pixel cell in every channel, which leaves room for
        // compression.
        EXPECT_LE(bt709_difference, 6.0);
        // The comparison can tell: the same stream read with the other common matrix is further
        // off.
        const double bt601_difference = largest_cell_difference(decoded_first_frame(video, "bt601"),
                                                                expected, width, height, 20);
        EXPECT_GT(bt601_difference, 2.0 * bt709_difference)
            << "BT.709 " << bt709_difference << ", BT.601 " << bt601_difference;
    }
}

// An ffmpeg of the test's own on PATH that fails, as a real one does on a full disk.
std::string failing_ffmpeg(const std::filesystem::path& folder) {
    // The script reads and throws away the frames sent on its standard input, then exits 1.
    // Putting the folder first on PATH makes the capture find it before /usr/bin and /bin, and
    // owner_all makes it executable.
    const std::filesystem::path script = folder / "ffmpeg";
    std::ofstream(script) << "#!/bin/sh\ncat > /dev/null\nexit 1\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    return folder.string() + ":/usr/bin:/bin";
}

// 0 to 50 ms is four frames. The failure must give status 1 and a message naming the path, with
// neither the video nor its partial file left.
TEST_F(CaptureProgramTest, AVideoWhoseEncoderFailsLeavesNoFile) {
    const std::string failing = (out_ / "failing.mp4").string();
    const auto failed = capture({"--from", "0", "--to", "50", "--size", "32x18", "--out", failing},
                                {{"PATH", failing_ffmpeg(out_)}});
    EXPECT_EQ(failed.status, 1);
    EXPECT_NE(failed.output.find("ffmpeg failed to encode " + failing), std::string::npos)
        << failed.output;
    EXPECT_FALSE(std::filesystem::exists(failing));
    EXPECT_FALSE(std::filesystem::exists(failing + ".partial.mp4"));
}

// The processes of a process group that still run; zombies, which an init that does not reap
// leaves behind, do not count.
int live_processes_of_group(int group) {
    // Each /proc/<pid>/stat gives the command name in parentheses, and the name itself can hold
    // spaces or parentheses. So the fields are read after the last ')': state, parent, process
    // group. Entries whose text has no ')' are skipped, and states Z and X mark dead processes.
    int live = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string stat = testing::read_file(entry.path() / "stat");
        const auto after_name = stat.rfind(')');
        if (after_name == std::string::npos) continue;
        std::istringstream fields(stat.substr(after_name + 1));
        char state = 0;
        int parent = 0;
        int process_group = 0;
        fields >> state >> parent >> process_group;
        if (process_group == group && state != 'Z' && state != 'X') ++live;
    }
    return live;
}

// An encoder of the test's own that takes every frame and then stays in its final flush, where a
// real one spends seconds on a long video: the moment a Ctrl+C is hardest to handle.
std::string encoder_stuck_in_its_flush(const std::filesystem::path& folder) {
    // The script records its process id and finds its last argument, the output path, by looping
    // over every argument. It copies standard input there, creates flushing, then sleeps 60 s. The
    // test later reads the recorded id as a process group, so the sleep, a child of the script,
    // counts too.
    const std::filesystem::path script = folder / "ffmpeg";
    std::ofstream(script) << "#!/bin/sh\n"
                             "echo $$ > '"
                          << (folder / "encoder.pid").string()
                          << "'\n"
                             "for last; do :; done\n"
                             "cat > \"$last\"\n"
                             "touch '"
                          << (folder / "flushing").string()
                          << "'\n"
                             "sleep 60\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    return folder.string() + ":/usr/bin:/bin";
}

// The interrupt is sent only once flushing exists, after every frame has reached the encoder. The
// capture must exit with 130 (128 plus SIGINT's 2) and print interrupted. It must leave neither
// video nor partial file, and no live process in the encoder's group.
TEST_F(CaptureProgramTest, AnInterruptDuringTheVideosFlushLeavesNothingAndNoEncoder) {
    const auto tools = out_ / "tools";
    std::filesystem::create_directories(tools);
    const std::string video = (out_ / "flushed.mp4").string();
    testing::ChildProcess process(
        {BRELVIK_CAPTURE, "--from", "0", "--to", "100", "--size", "64x36", "--out", video},
        {{"PATH", encoder_stuck_in_its_flush(tools)}}, BRELVIK_SOURCE_DIR);
    ASSERT_TRUE(
        testing::eventually([&] { return std::filesystem::exists(tools / "flushing"); }, 60s))
        << process.output();
    process.signal(SIGINT);
    EXPECT_EQ(process.wait_for_exit(30s), 130) << process.output();
    EXPECT_NE(process.output().find("interrupted"), std::string::npos) << process.output();
    EXPECT_FALSE(std::filesystem::exists(video));
    EXPECT_FALSE(std::filesystem::exists(video + ".partial.mp4"));
    const int encoder = std::stoi(testing::read_file(tools / "encoder.pid"));
    EXPECT_EQ(live_processes_of_group(encoder), 0)
        << "the encoder, or a child of it, outlived the capture";
}

// A normal capture of the same range first gives the size of the whole video. A 4 MiB tmpfs, which
// needs root to mount, is then filled until only a little less than that size stays free.
TEST_F(CaptureProgramTest, AVideoWhoseIndexDoesNotFitTheDiskIsAFailureThatLeavesNothing) {
    const std::vector<std::string> range = {"--from", "0", "--to", "2000", "--size", "640x360"};
    std::vector<std::string> arguments = range;
    arguments.insert(arguments.end(), {"--out", (out_ / "whole.mp4").string()});
    ASSERT_EQ(capture(arguments).status, 0);
    const auto whole_size = std::filesystem::file_size(out_ / "whole.mp4");

    // A disk that holds the frames but not the index at the end: ffmpeg reports "Error writing
    // trailer" and still exits 0.
    const auto disk = out_ / "disk";
    std::filesystem::create_directories(disk);
    const auto mounted =
        testing::run_command("mount -t tmpfs -o size=4m tmpfs '" + disk.string() + "' 2>&1");
    ASSERT_EQ(mounted.status, 0) << "the test mounts a small tmpfs as root: " << mounted.output;
    const auto free_space = std::filesystem::space(disk).available;
    ASSERT_GT(free_space, whole_size);
    {
        std::ofstream filler(disk / "filler", std::ios::binary);
        // Since block = free - (whole - 4096), free - block = whole_size - 4096 bytes stay on the
        // disk, 4096 short of the finished video. The inner scope closes filler, so its bytes are
        // on the disk before the capture starts.
        const std::string block(free_space - (whole_size - 4096), '\0');
        filler.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    const std::string video = (disk / "broken.mp4").string();
    arguments = range;
    arguments.insert(arguments.end(), {"--out", video});
    const auto result = capture(arguments);
    // Existence is read before umount, because unmounting the tmpfs takes its files out of view.
    const bool broken_left = std::filesystem::exists(video);
    const bool partial_left = std::filesystem::exists(video + ".partial.mp4");
    testing::run_command("umount '" + disk.string() + "'");
    EXPECT_EQ(result.status, 1) << result.output;
    EXPECT_NE(result.output.find(video), std::string::npos) << result.output;
    // A single newline means the failure is reported once and in one line.
    EXPECT_EQ(std::count(result.output.begin(), result.output.end(), '\n'), 1) << result.output;
    EXPECT_FALSE(broken_left);
    EXPECT_FALSE(partial_left);
}

TEST_F(CaptureProgramTest, AnInterruptedContactSheetWritesNothing) {
    const auto sheet = out_ / "sheet.png";
    // Large enough to take seconds even on an idle machine: 3840 x 2160 was seen to end in 0.7 s.
    testing::ChildProcess process(
        {BRELVIK_CAPTURE, "--sheet", "--size", "7680x4320", "--out", sheet.string()}, {},
        BRELVIK_SOURCE_DIR);
    // The interrupt comes half a second in; the capture must answer with status 130 and no file at
    // the sheet's path.
    std::this_thread::sleep_for(500ms);
    process.signal(SIGINT);
    EXPECT_EQ(process.wait_for_exit(60s), 130) << process.output();
    EXPECT_FALSE(std::filesystem::exists(sheet));
}

// A folder holding frames from an earlier capture, here of another size, is refused with status 1.
// Its first frame keeps its bytes.
TEST_F(CaptureProgramTest, ASequenceNeverMixesItsFramesWithAnotherCapturesOnes) {
    const auto folder = out_ / "take";
    ASSERT_EQ(
        capture({"--from", "0", "--to", "20", "--size", "32x18", "--out", folder.string()}).status,
        0);
    const std::string first = testing::read_file(folder / "frame-00000.png");
    const auto again =
        capture({"--from", "0", "--to", "20", "--size", "64x36", "--out", folder.string()});
    EXPECT_EQ(again.status, 1) << again.output;
    EXPECT_NE(again.output.find("already holds frames of another capture"), std::string::npos)
        << again.output;
    EXPECT_EQ(testing::read_file(folder / "frame-00000.png"), first) << "the old frames stay";
}

// A frame of another capture still under its temporary name is that capture's all the same.
TEST_F(CaptureProgramTest, AFolderHoldingOnlyAPartialFrameIsAnotherCapturesAndStaysAlone) {
    // The only entry is a partial frame. The refusal names it, and afterwards the folder holds
    // exactly that one entry with its text unchanged.
    const auto folder = out_ / "interrupted";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "frame-00007.png.partial") << "half a frame";
    const auto result =
        capture({"--from", "0", "--to", "20", "--size", "32x18", "--out", folder.string()});
    EXPECT_EQ(result.status, 1) << result.output;
    EXPECT_EQ(result.output, "brelvik-capture: the folder " + folder.string() +
                                 " already holds frames of another capture "
                                 "(frame-00007.png.partial); empty it or give another folder\n");
    EXPECT_EQ(testing::read_file(folder / "frame-00007.png.partial"), "half a frame");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                            std::filesystem::directory_iterator()),
              1);
}

// A capture can open a video's partial file, then lose the race for its lock to another one that
// renames the file to the video and ends. The lock it gets then is on the finished video, not on
// the partial name: it must take the partial file anew, or a third capture would share it. A
// preloaded flock holds the capture between its open and its lock until the test lets it go.
TEST_F(CaptureProgramTest, ALockTakenOnAFileRenamedMeanwhileIsTakenAgainSoAThirdIsRefused) {
    const std::string video = (out_ / "raced.mp4").string();
    const auto gate = out_ / "gate";
    // The gate is a named pipe. The test waits for gate.waiting to appear, then writes one byte
    // into the pipe to let the held capture go on.
    ASSERT_EQ(::mkfifo(gate.c_str(), 0644), 0);
    // Under AddressSanitizer the preloaded library comes before its runtime, which it allows when
    // told to.
    const char* sanitizer_options = std::getenv("ASAN_OPTIONS");
    // Any ASAN_OPTIONS already set are kept, joined to verify_asan_link_order=0 with a colon. An
    // unset or empty value gives the new option alone.
    const std::string preload_allowed = (sanitizer_options != nullptr && *sanitizer_options != '\0'
                                             ? std::string(sanitizer_options) + ":"
                                             : std::string()) +
                                        "verify_asan_link_order=0";
    testing::ChildProcess held(
        {BRELVIK_CAPTURE, "--from", "0", "--to", "30000", "--size", "64x36", "--out", video},
        {{"LD_PRELOAD", BRELVIK_FLOCK_GATE},
         {"BRELVIK_FLOCK_GATE", gate.string()},
         {"ASAN_OPTIONS", preload_allowed}},
        BRELVIK_SOURCE_DIR);
    // The wait also ends when the held capture exits, so a capture that never reaches the gate
    // fails the next assertion with its output.
    testing::eventually(
        [&] { return std::filesystem::exists(gate.string() + ".waiting") || !held.running(); },
        60s);
    ASSERT_TRUE(std::filesystem::exists(gate.string() + ".waiting")) << held.output();
    ASSERT_TRUE(std::filesystem::exists(video + ".partial.mp4")) << "opened before its lock";
    // This capture of 0 to 100 ms, seven frames, runs to its end while the held one waits, and its
    // partial file must be gone afterwards.
    const auto first = capture({"--from", "0", "--to", "100", "--size", "64x36", "--out", video});
    ASSERT_EQ(first.status, 0) << first.output;
    ASSERT_FALSE(std::filesystem::exists(video + ".partial.mp4"));

    // Opening a pipe's write end with O_NONBLOCK fails when nothing has it open for reading, so
    // success shows the held capture is still at the gate. O_CLOEXEC keeps the descriptor out of
    // later children.
    const int let_go = ::open(gate.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(let_go, 0) << "the held capture waits at the gate";
    ASSERT_EQ(::write(let_go, "x", 1), 1);
    ::close(let_go);
    // Once released, the held capture must create the partial file again and still be running.
    ASSERT_TRUE(
        testing::eventually([&] { return std::filesystem::exists(video + ".partial.mp4"); }, 60s))
        << held.output();
    ASSERT_TRUE(held.running()) << held.output();

    // Even with --overwrite the third capture is refused, because the held one is writing the
    // partial file.
    const auto third =
        capture({"--from", "0", "--to", "100", "--size", "64x36", "--out", video, "--overwrite"});
    EXPECT_EQ(third.status, 1) << third.output;
    EXPECT_EQ(third.output, "brelvik-capture: another capture is writing " + video +
                                "; wait for it to end or give another name\n");
    EXPECT_TRUE(held.running()) << held.output();
    held.signal(SIGINT);
    EXPECT_EQ(held.wait_for_exit(30s), 130) << held.output();
    // Seven packets show the finished video is still the first capture's 0 to 100 ms and was not
    // replaced by the interrupted one.
    const auto counted = testing::run_command(
        "ffprobe -v error -count_packets -show_entries stream=nb_read_packets -of csv=p=0 " +
        video);
    EXPECT_EQ(counted.output, "7\n") << "the first capture's video stays";
    EXPECT_FALSE(std::filesystem::exists(video + ".partial.mp4"));
}

// The names in a folder, sorted.
std::vector<std::string> names_in(const std::filesystem::path& folder) {
    // Sorting makes the list comparable with frame_names, whose zero-padded numbers sort in frame
    // order.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The names from first to last inclusive, padded to five digits as the capture writes them; the
// list is empty when last is below first.
std::vector<std::string> frame_names(int first, int last) {
    std::vector<std::string> names;
    for (int i = first; i <= last; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%05d.png", i);
        names.push_back(name);
    }
    return names;
}

// A capture holds its folder from start to end: a second one is refused at once, and the folder
// holds the first one's frames alone.
TEST_F(CaptureProgramTest, ASecondCaptureIntoAFolderInUseIsRefusedAtOnce) {
    // The first capture has written up to frame 2 before the second starts. The second uses 25 per
    // second, so its frames would differ from the first's. After the interrupt, the folder must
    // hold an unbroken run from frame 0.
    const auto folder = out_ / "shared";
    testing::ChildProcess first({BRELVIK_CAPTURE, "--from", "0", "--to", "30000", "--size",
                                 "320x180", "--out", folder.string()},
                                {}, BRELVIK_SOURCE_DIR);
    ASSERT_TRUE(testing::eventually(
        [&] { return std::filesystem::exists(folder / "frame-00002.png"); }, 60s));
    const auto second = capture({"--from", "0", "--to", "2000", "--fps", "25", "--size", "320x180",
                                 "--out", folder.string()});
    EXPECT_EQ(second.status, 1) << second.output;
    EXPECT_EQ(second.output, "brelvik-capture: another capture is writing into the folder " +
                                 folder.string() + "; wait for it to end or give another folder\n");
    EXPECT_TRUE(first.running()) << "the first capture goes on";
    first.signal(SIGINT);
    EXPECT_EQ(first.wait_for_exit(30s), 130) << first.output();
    const auto names = names_in(folder);
    ASSERT_GE(names.size(), 3u);
    // Equality with frame_names(0, n - 1) rules out a gap, a partial file and any extra name.
    EXPECT_EQ(names, frame_names(0, static_cast<int>(names.size()) - 1));
    // Frame 1 is the first capture's 17 ms, not the second one's 40 ms.
    const auto alone = out_ / "alone";
    // 0 to 17 ms at 60 per second is frames 0 and 1, the shortest range that holds frame 1.
    ASSERT_EQ(
        capture({"--from", "0", "--to", "17", "--size", "320x180", "--out", alone.string()}).status,
        0);
    EXPECT_EQ(testing::read_file(folder / "frame-00001.png"),
              testing::read_file(alone / "frame-00001.png"));
}

// Started together, one of two captures gets the folder or the video's name and the other is
// refused; what is there afterwards is the winner's alone, whole.
TEST_F(CaptureProgramTest, OfTwoCapturesStartedTogetherOneWritesAndTheOtherIsRefused) {
    // Each round starts two captures into the same output at once: first a folder, then a video.
    // Over 0 to 2000 ms, 10 per second gives frames 0 to 20, 21 in all, and 25 per second gives
    // frames 0 to 50, 51, so the count tells the two apart.
    struct Take {
        std::string fps;
        int frames;  // from 0 to 2000 ms
    };
    const Take takes[] = {{"10", 21}, {"25", 51}};
    const std::vector<std::string> outs = {(out_ / "together").string(),
                                           (out_ / "together.mp4").string()};
    for (const std::string& out : outs) {
        SCOPED_TRACE(out);
        std::vector<std::unique_ptr<testing::ChildProcess>> runs;
        for (const Take& take : takes) {
            runs.push_back(std::make_unique<testing::ChildProcess>(
                std::vector<std::string>{BRELVIK_CAPTURE, "--from", "0", "--to", "2000", "--fps",
                                         take.fps, "--size", "64x36", "--out", out},
                std::map<std::string, std::string>{}, BRELVIK_SOURCE_DIR));
        }
        std::vector<int> statuses;
        for (auto& run : runs) statuses.push_back(run->wait_for_exit(120s).value_or(-1));
        ASSERT_EQ(std::count(statuses.begin(), statuses.end(), 0), 1)
            << runs[0]->output() << runs[1]->output();
        // Exactly one status is 0, so the winner is the second run whenever the first did not
        // succeed.
        const std::size_t winner = statuses[0] == 0 ? 0 : 1;
        const std::string refused = runs[1 - winner]->output();
        EXPECT_EQ(statuses[1 - winner], 1) << refused;
        EXPECT_EQ(std::count(refused.begin(), refused.end(), '\n'), 1) << refused;
        EXPECT_NE(refused.find("another capture"), std::string::npos) << refused;
        const int frames = takes[winner].frames;
        if (out.ends_with(".mp4")) {
            const auto counted = testing::run_command(
                "ffprobe -v error -count_packets -show_entries stream=nb_read_packets -of "
                "csv=p=0 " +
                out);
            EXPECT_EQ(counted.output, std::to_string(frames) + "\n");
            // The folder from the first round is still in out_, so the directory must hold that
            // folder and the video and nothing else.
            EXPECT_EQ(names_in(out_), (std::vector<std::string>{"together", "together.mp4"}))
                << "nothing written aside is left";
        } else {
            EXPECT_EQ(names_in(out), frame_names(0, frames - 1));
        }
    }
}

// The second capture starts once the first one's partial file exists, and it is refused with the
// exact line. The first must still finish with all 1801 frames of 0 to 30000 ms.
TEST_F(CaptureProgramTest, ASecondCaptureToAVideoInTheMakingIsRefusedAndLeavesItAlone) {
    const std::string video = (out_ / "long.mp4").string();
    testing::ChildProcess first(
        {BRELVIK_CAPTURE, "--from", "0", "--to", "30000", "--size", "64x36", "--out", video}, {},
        BRELVIK_SOURCE_DIR);
    ASSERT_TRUE(
        testing::eventually([&] { return std::filesystem::exists(video + ".partial.mp4"); }, 60s));
    const auto second = capture({"--from", "0", "--to", "100", "--size", "64x36", "--out", video});
    EXPECT_EQ(second.status, 1) << second.output;
    EXPECT_EQ(second.output, "brelvik-capture: another capture is writing " + video +
                                 "; wait for it to end or give another name\n");
    EXPECT_EQ(first.wait_for_exit(120s), 0) << first.output();
    const auto counted = testing::run_command(
        "ffprobe -v error -count_packets -show_entries stream=nb_read_packets -of csv=p=0 " +
        video);
    EXPECT_EQ(counted.output, "1801\n");
}

// ffprobe finding more frames than were sent is as wrong as finding fewer: the file is not the
// capture's. A stand-in ffprobe, since the real encoder cannot be made to add frames.
TEST_F(CaptureProgramTest, AVideoWithMoreFramesThanSentIsAFailureThatLeavesNothing) {
    // The ffprobe script prints 99 whatever it is asked, and ffmpeg is still looked up in /usr/bin
    // and /bin. 0 to 50 ms at 60 per second sends frames 0 to 3, four in all. The mismatch must
    // end with status 1 and with only the tools folder left in out_.
    const auto tools = out_ / "tools";
    std::filesystem::create_directories(tools);
    std::ofstream(tools / "ffprobe") << "#!/bin/sh\necho 99\n";
    std::filesystem::permissions(tools / "ffprobe", std::filesystem::perms::owner_all);
    const std::string video = (out_ / "more.mp4").string();
    const auto result = capture({"--from", "0", "--to", "50", "--size", "32x18", "--out", video},
                                {{"PATH", tools.string() + ":/usr/bin:/bin"}});
    EXPECT_EQ(result.status, 1) << result.output;
    EXPECT_EQ(result.output, "brelvik-capture: ffmpeg did not finish " + video +
                                 ": the file holds 99 frames, not the 4 sent\n");
    EXPECT_EQ(names_in(out_), std::vector<std::string>{"tools"});
}

TEST_F(CaptureProgramTest, AnInterruptedSequenceLeavesOnlyWholeFramesInOrder) {
    // The interrupt comes once frame 4 exists. The folder must then hold fewer than the full 1801
    // frames, numbered from 0 without a gap, each decoding to a whole 320x180 picture of three
    // bytes a pixel.
    const auto folder = out_ / "long";
    testing::ChildProcess process({BRELVIK_CAPTURE, "--from", "0", "--to", "30000", "--size",
                                   "320x180", "--out", folder.string()},
                                  {}, BRELVIK_SOURCE_DIR);
    ASSERT_TRUE(testing::eventually(
        [&] { return std::filesystem::exists(folder / "frame-00004.png"); }, 60s));
    process.signal(SIGINT);
    EXPECT_EQ(process.wait_for_exit(30s), 130) << process.output();
    EXPECT_NE(process.output().find("interrupted"), std::string::npos) << process.output();
    const auto names = names_in(folder);
    ASSERT_GE(names.size(), 5u);
    ASSERT_LT(names.size(), 1801u) << "it stopped early";
    ASSERT_EQ(names, frame_names(0, static_cast<int>(names.size()) - 1))
        << "the frames land in order, whole, with nothing partial";
    for (std::size_t i = 0; i < names.size(); ++i) {
        int width = 0;
        int height = 0;
        EXPECT_EQ(picture(folder / names[i], width, height).size(), 320u * 180 * 3);
    }
}

TEST_F(CaptureProgramTest, ShowsProgressOnATerminal) {
    // script(1) gives the capture a terminal for standard error.
    const std::string command = std::string(BRELVIK_CAPTURE) +
                                " --from 0 --to 100 --size 32x18 --out " +
                                (out_ / "frames").string();
    const auto result = capture_with_terminal(command);
    // 0 to 100 ms at 60 per second is seven frames, so the progress ends on frame 7 of 7.
    EXPECT_NE(result.find("frame 7 of 7"), std::string::npos) << result;
    EXPECT_NE(result.find("fps"), std::string::npos) << result;
}

TEST_F(CaptureProgramTest, RefusesWithOneLineAndLeavesNoFileBehind) {
    // Refused arguments exit with 2, and failures met while writing exit with 1; every one of them
    // prints a single line. An empty must_not_exist skips the file check; otherwise neither that
    // file nor its .partial.mp4 may exist.
    struct Case {
        std::vector<std::string> arguments;
        std::map<std::string, std::string> environment;
        int status;
        std::string says;
        std::string must_not_exist;
    };
    const std::string video = (out_ / "demo.mp4").string();
    // 321x180 is refused for a standard video because its width is odd. A folder path with a
    // trailing slash cannot take a still and is refused as an argument, while an existing folder
    // named without the slash is refused only when writing.
    const Case cases[] = {
        {{"--fps", "fast"}, {}, 2, "--fps wants a number, not fast", ""},
        {{"--size", "321x180", "--out", video}, {}, 2, "needs an even width and height", video},
        {{"--threads", "0"}, {}, 2, "--threads wants a whole number", ""},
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
        {{"--at", "1000", "--out", out_.string() + "/"}, {}, 2, "writes one .png file", ""},
        {{"--at", "1000", "--out", out_.string()}, {}, 1, "it is a folder", ""},
        {{"--out", (out_ / "clip.mkv").string()}, {}, 2, "not .mkv", ""},
        {{"--at", "1", "--at", "2"}, {}, 2, "--at is given twice", ""},
        {{"--from", "1e20", "--to", "1e20"}, {}, 2, "--from wants a time from 0 to 3600000", ""},
        {{"--from", "0", "--to", "1000001", "--fps", "1000"},
         {},
         2,
         "a capture takes at most 1000000",
         ""},
        {{"--at", "20000", "--out", (out_ / "missing" / "still.png").string()},
         {},
         1,
         "cannot write " + (out_ / "missing" / "still.png").string() + ": No such file",
         ""},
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

// A finished file is the maker's: refused in one line before anything renders, replaced only when
// asked, and a time after the demo's end only when asked.
TEST_F(CaptureProgramTest, AnExistingFileIsReplacedOnlyWithOverwrite) {
    // Each case first puts text of its own at the path. Without --overwrite, the capture exits 1
    // with the exact line and leaves the text in place. With it, the capture succeeds, its closing
    // line names the path and the frame count (singular for one), and the text is gone. A still is
    // 1 frame, a sheet 30, and 0 to 50 ms at 60 per second 4.
    struct Case {
        std::string out;
        std::vector<std::string> arguments;
        int frames;
    };
    const Case cases[] = {
        {(out_ / "still.png").string(), {"--at", "1000"}, 1},
        {(out_ / "sheet.png").string(), {"--sheet"}, 30},
        {(out_ / "clip.mp4").string(), {"--from", "0", "--to", "50"}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out);
        std::ofstream(c.out) << "the maker's own";
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.end(), {"--size", "64x36", "--out", c.out});
        const auto refused = capture(arguments);
        EXPECT_EQ(refused.status, 1) << refused.output;
        EXPECT_EQ(refused.output,
                  "brelvik-capture: " + c.out + " exists; give --overwrite to replace it\n");
        EXPECT_EQ(testing::read_file(c.out), "the maker's own");
        arguments.push_back("--overwrite");
        const auto replaced = capture(arguments);
        ASSERT_EQ(replaced.status, 0) << replaced.output;
        // rfind from position 0 returning 0 means the output begins with the given text.
        EXPECT_EQ(replaced.output.rfind("wrote " + c.out + " (" + std::to_string(c.frames) +
                                            (c.frames == 1 ? " frame, " : " frames, "),
                                        0),
                  0u)
            << replaced.output;
        EXPECT_NE(testing::read_file(c.out), "the maker's own");
    }
    // A time past the demo's end is refused as an argument, status 2, naming --past-end, before
    // any file appears.
    const auto late = capture({"--at", "40000", "--out", (out_ / "late.png").string()});
    EXPECT_EQ(late.status, 2) << late.output;
    EXPECT_NE(late.output.find("--past-end"), std::string::npos) << late.output;
    EXPECT_FALSE(std::filesystem::exists(out_ / "late.png"));
    // In the sanitized build LeakSanitizer's own tracer crashes (signal 11) at this capture's exit,
    // which would fail the run for no fault of ours: its leaks go unchecked here, the stills above
    // take the same path with them checked.
    const auto asked = capture(
        {"--at", "40000", "--past-end", "--size", "64x36", "--out", (out_ / "late.png").string()},
        {{"ASAN_OPTIONS", "detect_leaks=0:abort_on_error=0"}});
    EXPECT_EQ(asked.status, 0) << asked.output;
    EXPECT_TRUE(std::filesystem::exists(out_ / "late.png"));
}

}  // namespace
}  // namespace brelvik::capture

namespace brelvik::capture {
namespace {

// A working directory of its own with a copy of the shader folder, whose keys file a test edits.
class CaptureKeysTest : public CaptureProgramTest {
protected:
    // The shaders are copied under the same relative path into tree_. A capture run there reads
    // the copy, and its messages name files as ./src/tavolune/shaders/...
    CaptureKeysTest() {
        std::filesystem::create_directories(tree_.path() / "src/tavolune");
        std::filesystem::copy(std::filesystem::path(BRELVIK_SOURCE_DIR) / "src/tavolune/shaders",
                              tree_.path() / "src/tavolune/shaders");
    }

    // Works like capture, but runs with tree_ as the working directory and no environment of its
    // own.
    testing::CommandResult capture_in_tree(const std::vector<std::string>& arguments) {
        std::vector<std::string> command{BRELVIK_CAPTURE};
        command.insert(command.end(), arguments.begin(), arguments.end());
        testing::ChildProcess process(command, {}, tree_.path().string());
        const auto status = process.wait_for_exit(120s);
        return {status.value_or(-1), process.output()};
    }

    // Replaces the first occurrence of from with to and rewrites the whole file. When from is
    // missing, the ASSERT leaves only this helper: the failure is recorded and the test goes on
    // with the file unchanged.
    void edit_keys(const std::string& from, const std::string& to) {
        std::ifstream in(keys_path_);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
        std::ofstream(keys_path_, std::ios::trunc) << text;
    }

    testing::TemporaryDirectory tree_{"capture-keys"};
    // keys_path_ is declared after tree_, so tree_ already exists when the path is built.
    const std::filesystem::path keys_path_ =
        tree_.path() / "src/tavolune/shaders/tav-fractals.keys";
};

// Two edits to the fractals keys must change the still at 20000 ms by a mean above 2. A curve name
// outside the allowed ones must stop the capture with status 1. Its one line names file, line, key
// and track, and nothing is written.
TEST_F(CaptureKeysTest, AStillFollowsAnEditedKeysFileAndABadOneIsRefusedInOneLine) {
    const std::string shipped = (out_ / "shipped.png").string();
    const std::string edited = (out_ / "edited.png").string();
    // 20 s is scene time 8 s, in the third Julia phase's ease.
    auto result = capture_in_tree({"--at", "20000", "--size", "160x90", "--out", shipped});
    ASSERT_EQ(result.status, 0) << result.output;
    edit_keys(R"({"time": 6000, "value": -2.0, "curve": "ease"})",
              R"({"time": 6000, "value": -2.0, "curve": "linear"})");
    edit_keys(R"({"time": 8500, "value": 0.329, "curve": "hold"})",
              R"({"time": 8500, "value": -0.75, "curve": "hold"})");
    result = capture_in_tree({"--at", "20000", "--size", "160x90", "--out", edited});
    ASSERT_EQ(result.status, 0) << result.output;
    int width = 0;
    int height = 0;
    const auto before = picture(shipped, width, height);
    const auto after = picture(edited, width, height);
    EXPECT_GT(testing::mean_difference(before, after), 2.0);

    // The same still of the shipped keys from the repository's own folder: the copy changed
    // nothing but the keys.
    const std::string again = (out_ / "again.png").string();
    // The still from the source root must equal, pixel for pixel, the one taken in the copy before
    // any edit.
    ASSERT_EQ(capture({"--at", "20000", "--size", "160x90", "--out", again}).status, 0);
    EXPECT_EQ(picture(again, width, height), before);

    // This matches the text left by the earlier edit of the same key, so it must run after that
    // edit.
    edit_keys(R"({"time": 8500, "value": -0.75, "curve": "hold"})",
              R"({"time": 8500, "value": -0.75, "curve": "bounce"})");
    const std::string refused = (out_ / "refused.png").string();
    result = capture_in_tree({"--at", "20000", "--size", "160x90", "--out", refused});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output,
              "brelvik-capture: ./src/tavolune/shaders/tav-fractals.keys:12: the curve \"bounce\" "
              "of key 5 of \"juliaXunit\" is not one of ease, hold, linear, smoothstep\n");
    EXPECT_FALSE(std::filesystem::exists(refused));
}

// A maker's own uniform in the balls' shader, driven by a track of the balls' keys file: the still
// follows the track, and a track the rules refuse stops the capture with the file's line.
TEST_F(CaptureKeysTest, AMakersNewBallsUniformFollowsItsTrackAndBadTracksAreRefusedByLine) {
    // The copied balls shader gets a uniform glow, with a default of 1.0, declared after height
    // and multiplying the final colour.
    const auto shaders = tree_.path() / "src/tavolune/shaders";
    {
        std::ifstream in(shaders / "tav-balls.frag");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string end = "    colour = vec4(result, 1.0);\n}";
        ASSERT_NE(text.find(end), std::string::npos);
        text.replace(text.find(end), end.size(), "    colour = vec4(result * glow, 1.0);\n}");
        const std::string height = "uniform float height;\n";
        text.replace(text.find(height), height.size(), height + "uniform float glow = 1.0;\n");
        std::ofstream(shaders / "tav-balls.frag", std::ios::trunc) << text;
    }
    // write_keys replaces the balls' keys file with a version 2 document holding the given tracks.
    // track makes one that holds its value from time 0.
    const auto write_keys = [&](const std::string& tracks) {
        std::ofstream(shaders / "tav-balls.keys", std::ios::trunc)
            << "{\n  \"version\": 2,\n  \"tracks\": {\n"
            << tracks << "\n  }\n}\n";
    };
    const auto track = [](const std::string& name, float value) {
        return "    \"" + name + "\": {\n      \"input\": \"time\",\n      \"keys\": [\n" +
               "        {\"time\": 0, \"value\": " + std::to_string(value) +
               ", \"curve\": \"hold\"}\n      ]\n    }";
    };
    const std::string plain = (out_ / "plain.png").string();
    const std::string dimmed = (out_ / "dimmed.png").string();
    auto result = capture_in_tree({"--at", "5000", "--size", "160x90", "--out", plain});
    ASSERT_EQ(result.status, 0) << result.output;
    write_keys(track("glow", 0.25f));
    result = capture_in_tree({"--at", "5000", "--size", "160x90", "--out", dimmed});
    ASSERT_EQ(result.status, 0) << result.output;
    int width = 0;
    int height = 0;
    const auto before = picture(plain, width, height);
    const auto after = picture(dimmed, width, height);
    // Summing every byte compares overall brightness. With glow at 0.25, the sum must fall between
    // a fifth and three tenths of the plain one.
    double before_sum = 0.0;
    double after_sum = 0.0;
    for (const auto value : before) before_sum += value;
    for (const auto value : after) after_sum += value;
    // A quarter of the light, give or take the rounding of dark pixels.
    EXPECT_LT(after_sum, before_sum * 0.3);
    EXPECT_GT(after_sum, before_sum * 0.2);
    // Without the file the shader's own value drives it, as the shipped shader draws.
    const std::string shipped = (out_ / "shipped.png").string();
    // Pixel equality with the shipped shader's still shows the default of 1.0 leaves the picture
    // as it was.
    ASSERT_EQ(capture({"--at", "5000", "--size", "160x90", "--out", shipped}).status, 0);
    EXPECT_EQ(picture(shipped, width, height), before);

    struct Refused {
        const char* track;
        const char* reason;
    };
    // Refused here are a track for a uniform the shader does not declare, and tracks for uniforms
    // the scene writes after each frame.
    const Refused cases[] = {
        {"shine", "the track \"shine\" is for a uniform that tav-balls.frag does not declare"},
        {"light_direction",
         "the track \"light_direction\" is for a uniform that the balls scene writes itself after "
         "every frame"},
        {"blendunit",
         "the track \"blendunit\" is for a uniform that the balls scene writes itself after every "
         "frame"},
        {"ms",
         "the track \"ms\" is for a uniform that the balls scene writes itself after every frame"},
    };
    for (const Refused& bad : cases) {
        SCOPED_TRACE(bad.track);
        // After the good track, on the file's 10th line.
        write_keys(track("glow", 0.25f) + ",\n" + track(bad.track, 1.0f));
        const std::string refused = (out_ / "refused.png").string();
        result = capture_in_tree({"--at", "5000", "--size", "160x90", "--out", refused});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.output,
                  std::string("brelvik-capture: ./src/tavolune/shaders/tav-balls.keys:10: ") +
                      bad.reason + "\n");
        EXPECT_FALSE(std::filesystem::exists(refused));
    }
}

}  // namespace
}  // namespace brelvik::capture
