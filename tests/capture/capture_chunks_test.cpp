// A capture in chunks: each chunk's frames are the whole capture's, the join makes the whole video,
// and what goes wrong on a farm (a killed task, a missing segment, a doubled or foreign one) is
// refused in one line and mended by running the task again.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "capture/capture_options.hpp"
#include "recording/frame_schedule.hpp"
#include "support/child_process.hpp"
#include "support/temporary_directory.hpp"

// A namespace of its own: a unity build puts this file beside the capture's other tests.
namespace brelvik::capture::chunks {

using recording::schedule_span;
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

TEST(Chunks, AreContiguousNearEqualAndCoverTheRange) {
    // 0 to 30000 ms at 60 fps covers frames 0 through 1800, both ends included: 1801 frames.
    const FrameSpan whole = frames_of_range(0.0, 30000.0, 60.0);
    ASSERT_EQ(whole, (FrameSpan{0, 1800}));
    // The counts run from 1 up to 1801, where every chunk holds exactly one frame.
    for (const std::int64_t count : {1, 2, 3, 4, 7, 8, 100, 1801}) {
        std::int64_t next = whole.first;
        // smallest starts at the whole count, so the first chunk always lowers it.
        std::int64_t smallest = whole.count();
        std::int64_t largest = 0;
        for (std::int64_t index = 0; index < count; ++index) {
            const FrameSpan chunk = chunk_of(whole, index, count);
            EXPECT_EQ(chunk.first, next) << index << " of " << count;
            smallest = std::min(smallest, chunk.count());
            largest = std::max(largest, chunk.count());
            next = chunk.last + 1;
        }
        // The last chunk ends on frame 1800; chunks are contiguous, none is empty, and their sizes
        // differ by at most one frame.
        EXPECT_EQ(next, whole.last + 1) << count;
        EXPECT_GE(smallest, 1) << count;
        EXPECT_LE(largest - smallest, 1) << count;
    }
    // A range that starts between frames starts at the grid's next one, and a chunk at its own.
    EXPECT_EQ(frames_of_range(100.0, 150.0, 60.0), (FrameSpan{6, 9}));
    // Five entries for four frames: the first, not written, comes before frame 6, at 83 ms.
    const auto scheduled = schedule_span({6, 9}, 60.0);
    ASSERT_EQ(scheduled.size(), 5u);
    EXPECT_FALSE(scheduled[0].written);
    EXPECT_EQ(scheduled[0].elapsed_ms, 83.0f);
}

TEST(ChunkOptions, ChooseTheFramesAndTheSegmentsName) {
    struct Case {
        std::vector<std::string> arguments;
        FrameSpan frames;
        std::string out_path;
    };
    // 1801 frames in four chunks: 0-449, 450-899 and 900-1349 with 450 frames each, and 1350-1800
    // with 451. From 1000 to 2000 ms the frames are 60-120; split into three (60-79, 80-99,
    // 100-120), chunk 2 is frames 100-120. --out gains ".chunk-K-of-N" or ".frames-A-B" before a
    // lower-cased extension; without --out, the path stays "capture".
    const Case cases[] = {
        {{"--chunk", "0/4"}, {0, 449}, "capture"},
        {{"--chunk", "3/4"}, {1350, 1800}, "capture"},
        {{"--chunk", "0/1", "--out", "demo.mp4"}, {0, 1800}, "demo.chunk-0-of-1.mp4"},
        {{"--chunk", "2/3", "--from", "1000", "--to", "2000", "--out", "a/b.MP4"},
         {100, 120},
         "a/b.chunk-2-of-3.mp4"},
        {{"--frames", "100-199", "--out", "demo.mp4"}, {100, 199}, "demo.frames-100-199.mp4"},
        {{"--frames", "1800-1800", "--resume"}, {1800, 1800}, "capture"},
    };
    for (const Case& c : cases) {
        const ParsedOptions parsed = parse_capture_options(c.arguments);
        const auto* options = std::get_if<CaptureOptions>(&parsed);
        ASSERT_NE(options, nullptr) << ::testing::PrintToString(c.arguments);
        ASSERT_TRUE(options->frames.has_value());
        EXPECT_EQ(*options->frames, c.frames) << ::testing::PrintToString(c.arguments);
        EXPECT_EQ(options->out_path, c.out_path);
    }
}

TEST(ChunkOptions, RefuseWhatNoSchedulerMeans) {
    struct Case {
        std::vector<std::string> arguments;
        std::string said;
    };
    // Each refusal only has to contain the given words. The default range has 1801 frames, so 5000
    // chunks and frame 1801 are both out of reach.
    const Case cases[] = {
        {{"--chunk", "4/4"}, "K from 0 to N-1, not 4/4"},
        {{"--chunk", "0/0"}, "N at least 1"},
        {{"--chunk", "-1/4"}, "--chunk wants K/N"},
        {{"--chunk", "1/x"}, "--chunk wants K/N"},
        {{"--chunk", "2"}, "--chunk wants K/N"},
        {{"--chunk", "3/5000"}, "the range has 1801 frames, fewer than the chunks"},
        {{"--frames", "10-5"}, "A lies after B"},
        {{"--frames", "0-1801"}, "outside the range's frames 0-1800"},
        {{"--frames", "1-2", "--chunk", "0/2"}, "give one"},
        {{"--chunk", "0/2", "--at", "1000"}, "not --at or --sheet"},
        {{"--resume"}, "--resume is for --chunk or --frames"},
        {{"--join"}, "--join needs --out VIDEO.mp4"},
        {{"--join", "--out", "a.mp4", "--chunk", "0/2"}, "--join takes only --out"},
    };
    for (const Case& c : cases) {
        const ParsedOptions parsed = parse_capture_options(c.arguments);
        const auto* error = std::get_if<OptionsError>(&parsed);
        ASSERT_NE(error, nullptr) << ::testing::PrintToString(c.arguments);
        EXPECT_NE(error->message.find(c.said), std::string::npos)
            << ::testing::PrintToString(c.arguments) << ": " << error->message;
    }
}

// The names in a folder, sorted.
std::vector<std::string> names_in(const fs::path& folder) {
    // Sorted, so comparing two folders does not depend on the order of directory entries.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> frame_files(const fs::path& folder) {
    // Every name starting with "frame-" is kept, finished frames and any written aside alike.
    std::vector<std::string> names = names_in(folder);
    names.erase(std::remove_if(names.begin(), names.end(),
                               [](const std::string& name) { return !name.starts_with("frame-"); }),
                names.end());
    return names;
}

class CaptureChunksTest : public ::testing::Test {
protected:
    testing::CommandResult capture(const std::vector<std::string>& arguments,
                                   const std::string& tree = BRELVIK_SOURCE_DIR) {
        std::vector<std::string> command{BRELVIK_CAPTURE};
        command.insert(command.end(), arguments.begin(), arguments.end());
        testing::ChildProcess process(command, {}, tree);
        // A run still going after 120 s gives the status -1.
        const auto status = process.wait_for_exit(120s);
        return {status.value_or(-1), process.output()};
    }

    // Each chunk of the range into out, all at once, as an array job runs them.
    void run_chunks(const std::vector<std::string>& range, int count, const std::string& out) {
        // Every run is started before any is waited for, so all of them write into out at the same
        // time.
        std::vector<std::unique_ptr<testing::ChildProcess>> runs;
        for (int index = 0; index < count; ++index) {
            std::vector<std::string> command{BRELVIK_CAPTURE, "--chunk",
                                             std::to_string(index) + "/" + std::to_string(count),
                                             "--out", out};
            command.insert(command.end(), range.begin(), range.end());
            runs.push_back(std::make_unique<testing::ChildProcess>(
                command, std::map<std::string, std::string>{}, BRELVIK_SOURCE_DIR));
        }
        // Each chunk must exit with status 0; its output is shown when it does not.
        for (auto& run : runs) EXPECT_EQ(run->wait_for_exit(120s), 0) << run->output();
    }

    void expect_same_frames(const fs::path& a, const fs::path& b) {
        const auto names = frame_files(a);
        // The names must match first, then every file's bytes.
        ASSERT_EQ(names, frame_files(b));
        for (const std::string& name : names)
            EXPECT_TRUE(testing::read_file(a / name) == testing::read_file(b / name)) << name;
    }

    testing::TemporaryDirectory scratch_{"capture-chunks"};
    // A reference into scratch_, which is declared first and so initialised before it.
    const fs::path& out_ = scratch_.path();
};

// Across the switch of scenes at 12 s, where a chunk's first frame follows the other scene.
const std::vector<std::string> across_the_switch = {"--from", "11500", "--to",   "12500",
                                                    "--fps",  "30",    "--size", "160x90"};

TEST_F(CaptureChunksTest, ChunksSharingAFolderWriteTheWholeCapturesFramesBitForBit) {
    std::vector<std::string> whole = across_the_switch;
    whole.insert(whole.end(), {"--out", (out_ / "whole").string()});
    // The whole capture is written to its own folder, as the reference.
    ASSERT_EQ(capture(whole).status, 0);
    run_chunks(across_the_switch, 4, (out_ / "chunks").string());
    expect_same_frames(out_ / "whole", out_ / "chunks");
    // 11500 to 12500 ms at 30 fps covers frames 345 through 375: 31 files.
    EXPECT_EQ(frame_files(out_ / "chunks").size(), 31u);

    // Another capture, here one of another size, is kept out of the folder.
    const auto other = capture({"--chunk", "0/2", "--from", "11500", "--to", "12500", "--fps", "30",
                                "--size", "320x180", "--out", (out_ / "chunks").string()});
    // A capture of another size into the chunks' folder exits with status 1.
    EXPECT_EQ(other.status, 1) << other.output;
    EXPECT_NE(other.output.find("which differs in the size"), std::string::npos) << other.output;
    // A whole capture too, as before chunks.
    const auto single = capture(whole);
    // Run again into its existing folder, the whole capture is refused as well.
    EXPECT_EQ(single.status, 1) << single.output;
    // And a chunk run again without --resume is told of it.
    std::vector<std::string> again = {"--chunk", "1/4", "--out", (out_ / "chunks").string()};
    // A chunk already written is refused when run again without --resume.
    again.insert(again.end(), across_the_switch.begin(), across_the_switch.end());
    const auto repeated = capture(again);
    EXPECT_EQ(repeated.status, 1) << repeated.output;
    EXPECT_NE(repeated.output.find("give --resume"), std::string::npos) << repeated.output;
    // After the three refusals, the folder still holds exactly the whole capture's frames.
    expect_same_frames(out_ / "whole", out_ / "chunks");
}

TEST_F(CaptureChunksTest, AChunkKilledMidwayLeavesWholeFramesAndItsResumeCompletesTheSet) {
    // 0 to 3000 ms at 60 fps covers frames 0 through 180; frame 95 falls in chunk 1's half.
    const std::vector<std::string> range = {"--from", "0", "--to", "3000", "--size", "320x180"};
    const fs::path folder = out_ / "killed";
    std::vector<std::string> task_arguments{"--chunk", "1/2", "--out", folder.string()};
    task_arguments.insert(task_arguments.end(), range.begin(), range.end());
    {
        std::vector<std::string> command{BRELVIK_CAPTURE};
        command.insert(command.end(), task_arguments.begin(), task_arguments.end());
        testing::ChildProcess task(command, {}, BRELVIK_SOURCE_DIR);
        ASSERT_TRUE(
            testing::eventually([&] { return fs::exists(folder / "frame-00095.png"); }, 60s));
        // As a node that fails does: no chance to clean up.
        task.signal(SIGKILL);
        // The kill gives no chance to clean up, so whatever was being written stays behind.
        task.wait_for_exit(30s);
    }
    const auto left = frame_files(folder);
    // Only names ending in ".png" count as whole frames; any others were written aside.
    const auto whole_left = std::count_if(
        left.begin(), left.end(), [](const std::string& name) { return name.ends_with(".png"); });
    ASSERT_GE(whole_left, 5);
    // The task must have been stopped midway: at least 5 frames written, fewer than 90.
    ASSERT_LT(whole_left, 90) << "killed before its end";
    // The kept bytes let the test show later that the resume does not draw these frames again.
    std::map<std::string, std::string> kept;
    for (const std::string& name : left)
        if (name.ends_with(".png")) kept[name] = testing::read_file(folder / name);

    auto resumed_arguments = task_arguments;
    resumed_arguments.push_back("--resume");
    const auto resumed = capture(resumed_arguments);
    ASSERT_EQ(resumed.status, 0) << resumed.output;
    // What the killed task had written aside, under names of its own, is gone with the resume.
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_FALSE(entry.path().filename().string().ends_with(".partial")) << entry.path();
    // Chunk 0 fills the rest of the range, and the folder must then match a whole capture.
    std::vector<std::string> rest = range;
    rest.insert(rest.end(), {"--chunk", "0/2", "--out", folder.string()});
    ASSERT_EQ(capture(rest).status, 0);
    std::vector<std::string> whole = range;
    whole.insert(whole.end(), {"--out", (out_ / "whole").string()});
    ASSERT_EQ(capture(whole).status, 0);
    expect_same_frames(out_ / "whole", folder);
    for (const auto& [name, bytes] : kept)
        EXPECT_TRUE(testing::read_file(folder / name) == bytes) << name << " was drawn again";
    // Resumed once more, a whole chunk draws nothing and says so.
    const auto nothing = capture(resumed_arguments);
    EXPECT_EQ(nothing.status, 0) << nothing.output;
    // A chunk already complete reports 0 frames and still exits with status 0.
    EXPECT_NE(nothing.output.find("(0 frames"), std::string::npos) << nothing.output;
}

TEST_F(CaptureChunksTest, TwoTasksGivenTheSameChunkOneWritesAndTheOtherIsRefused) {
    // The same race is run twice: once into a folder and once into a video.
    for (const std::string& out : {(out_ / "same").string(), (out_ / "same.mp4").string()}) {
        SCOPED_TRACE(out);
        std::vector<std::unique_ptr<testing::ChildProcess>> runs;
        for (int i = 0; i < 2; ++i) {
            runs.push_back(std::make_unique<testing::ChildProcess>(
                std::vector<std::string>{BRELVIK_CAPTURE, "--chunk", "1/2", "--from", "0", "--to",
                                         "4000", "--size", "64x36", "--out", out},
                std::map<std::string, std::string>{}, BRELVIK_SOURCE_DIR));
        }
        std::vector<int> statuses;
        // A run that has not ended within 120 s counts as -1, never as the winner.
        for (auto& run : runs) statuses.push_back(run->wait_for_exit(120s).value_or(-1));
        // Exactly one task may succeed.
        ASSERT_EQ(std::count(statuses.begin(), statuses.end(), 0), 1)
            << runs[0]->output() << runs[1]->output();
        // The output of the task that did not exit with 0.
        const std::string refused = runs[statuses[0] == 0 ? 1 : 0]->output();
        // The refusal takes exactly one line and names another task.
        EXPECT_EQ(std::count(refused.begin(), refused.end(), '\n'), 1) << refused;
        EXPECT_NE(refused.find("another"), std::string::npos) << refused;
    }
    // 0 to 4000 ms at 60 fps covers frames 0 through 240, and chunk 1 of 2 is frames 120-240: 121
    // files.
    EXPECT_EQ(frame_files(out_ / "same").size(), 121u);
}

// The join: the whole video from four segments, and its refusals, each leaving nothing.
TEST_F(CaptureChunksTest, TheJoinMakesTheWholeVideoAndRefusesAMissingDoubledOrForeignSegment) {
    // 0 to 1000 ms at 60 fps covers 61 frames, split into four segments.
    const std::vector<std::string> range = {"--from", "0", "--to", "1000", "--size", "160x90"};
    const std::string video = (out_ / "demo.mp4").string();
    run_chunks(range, 4, video);
    const auto joined = capture({"--join", "--out", video});
    ASSERT_EQ(joined.status, 0) << joined.output;
    // rfind at position 0 tests whether the output starts with the text.
    EXPECT_EQ(joined.output.rfind("wrote " + video + " (61 frames, 160\u00d790, ", 0), 0u)
        << joined.output;
    // ffprobe decodes the video to count its frames and reports its colour space.
    const auto counted = testing::run_command(
        "ffprobe -v error -count_frames -show_entries stream=nb_read_frames,color_space -of "
        "csv=p=0 '" +
        video + "'");
    EXPECT_EQ(counted.output, "bt709,61\n");
    // Joining again while the video exists is refused unless --overwrite is given.
    const auto again = capture({"--join", "--out", video});
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.output.find("exists; give --overwrite"), std::string::npos) << again.output;
    // The video is removed so each refusal below can be shown to leave none; segments records the
    // folder as it is now.
    fs::remove(video);
    const auto segments = names_in(out_);

    // Each refusal must exit with status 1, print one line containing the given words, and write
    // no video.
    const auto refused = [&](const std::string& said) {
        const auto result = capture({"--join", "--out", video});
        EXPECT_EQ(result.status, 1) << result.output;
        EXPECT_EQ(std::count(result.output.begin(), result.output.end(), '\n'), 1) << result.output;
        EXPECT_NE(result.output.find(said), std::string::npos) << result.output;
        EXPECT_FALSE(fs::exists(video));
    };
    // Missing: named by its chunk.
    const fs::path aside = out_ / "aside";
    // The segment is moved aside rather than deleted, so it can be put back for the next case.
    fs::create_directories(aside);
    fs::rename(out_ / "demo.chunk-2-of-4.mp4", aside / "demo.chunk-2-of-4.mp4");
    refused("cannot join " + video + ": chunk 2 of 4 is missing (" +
            (out_ / "demo.chunk-2-of-4.mp4").string() + ")");
    fs::rename(aside / "demo.chunk-2-of-4.mp4", out_ / "demo.chunk-2-of-4.mp4");
    // Doubled: frames 20-40 are in chunk 1 too.
    ASSERT_EQ(capture({"--frames", "20-40", "--from", "0", "--to", "1000", "--size", "160x90",
                       "--out", video})
                  .status,
              0);
    // The extra frames 20-40 segment overlaps the chunks' frames, and the join names a frame held
    // twice.
    refused("both hold frame");
    fs::remove(out_ / "demo.frames-20-40.mp4");
    // Foreign: a file by a segment's name that no chunk wrote.
    fs::copy_file(out_ / "demo.chunk-3-of-4.mp4", aside / "kept.mp4");
    // The genuine segment is copied aside first; a 15-frame test pattern then takes its name.
    testing::run_command("ffmpeg -v error -f lavfi -i testsrc=size=160x90:rate=60 -frames:v 15 '" +
                         (out_ / "demo.chunk-3-of-4.mp4").string() + "' -y");
    refused("is not a segment of a capture");
    fs::rename(aside / "kept.mp4", out_ / "demo.chunk-3-of-4.mp4");
    fs::remove_all(aside);
    // The folder must end exactly as it was after the video was removed.
    EXPECT_EQ(names_in(out_), segments) << "nothing is left beside the segments";
}

// A chunk drawn from a keys file that differs from the others' is refused by the join, and kept
// out of the folder of the others' frames.
TEST_F(CaptureChunksTest, AChunkDrawnFromOtherKeysIsRefused) {
    testing::TemporaryDirectory tree{"capture-chunks-keys"};
    // A copy of the shader folder in its own tree, so that its keys file can be changed.
    fs::create_directories(tree.path() / "src/tavolune");
    fs::copy(fs::path(BRELVIK_SOURCE_DIR) / "src/tavolune/shaders",
             tree.path() / "src/tavolune/shaders");
    const fs::path keys = tree.path() / "src/tavolune/shaders/tav-fractals.keys";
    std::string text = testing::read_file(keys);
    const std::string from = R"("curve": "ease")";
    ASSERT_NE(text.find(from), std::string::npos);
    // The keys file is changed in exactly one place, from an eased curve to a linear one.
    text.replace(text.find(from), from.size(), R"("curve": "linear")");
    // The stream is a temporary, so the file is written and closed at the end of this statement.
    std::ofstream(keys, std::ios::trunc) << text;

    const std::vector<std::string> range = {"--from", "19000", "--to", "20000", "--size", "64x36"};
    for (const std::string& out : {(out_ / "keys.mp4").string(), (out_ / "keys").string()}) {
        SCOPED_TRACE(out);
        std::vector<std::string> first = range;
        first.insert(first.end(), {"--chunk", "0/2", "--out", out});
        ASSERT_EQ(capture(first).status, 0);
        std::vector<std::string> second = range;
        second.insert(second.end(), {"--chunk", "1/2", "--out", out});
        // The second chunk is drawn in the changed tree, the first in the source tree.
        const auto other = capture(second, tree.path().string());
        // A video segment is written and only the join refuses it; the frames' folder refuses the
        // chunk at once.
        if (out.ends_with(".mp4")) {
            ASSERT_EQ(other.status, 0) << other.output;
            const auto joined = capture({"--join", "--out", out});
            EXPECT_EQ(joined.status, 1) << joined.output;
            EXPECT_NE(joined.output.find("it differs in the shaders or the keys file"),
                      std::string::npos)
                << joined.output;
            // The refused join leaves no video behind.
            EXPECT_FALSE(fs::exists(out));
        } else {
            EXPECT_EQ(other.status, 1) << other.output;
            EXPECT_NE(other.output.find("differs in the shaders or the keys file"),
                      std::string::npos)
                << other.output;
        }
    }
}

}  // namespace
}  // namespace brelvik::capture::chunks
