// The real brelvik-capture with --music: the sound muxed into the video meets the frames it is
// timed for, as ffprobe and ffmpeg read the file back, and what cannot be muxed is refused in one
// line.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <set>

#include "capture/capture_options.hpp"
#include "support/child_process.hpp"
#include "support/temporary_directory.hpp"
#include "timeline.hpp"

namespace brelvik::capture {
namespace {

using namespace std::chrono_literals;

// A project of its own: the shipped shaders, and whatever music a test puts beside them.
class CaptureMusicTest : public ::testing::Test {
protected:
    CaptureMusicTest() {
        std::filesystem::create_directories(tree_.path() / "src/tavolune");
        std::filesystem::copy(std::filesystem::path(BRELVIK_SOURCE_DIR) / "src/tavolune/shaders",
                              shaders_);
    }

    testing::CommandResult capture(const std::vector<std::string>& arguments) {
        std::vector<std::string> command{BRELVIK_CAPTURE};
        command.insert(command.end(), arguments.begin(), arguments.end());
        testing::ChildProcess process(command, {}, tree_.path().string());
        const auto status = process.wait_for_exit(120s);
        return {status.value_or(-1), process.output()};
    }

    // The song: silence, with a loud 1 kHz tone from the scene switch on for a tenth of a second.
    void make_song(const std::string& name, int rate) {
        const auto made = testing::run_command(
            "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "
            "'aevalsrc=exprs=0.5*sin(2*PI*1000*t)*between(t\\,12\\,12.1):s=" +
            std::to_string(rate) + ":d=14' -ac 2 '" + (shaders_ / name).string() + "' 2>&1");
        ASSERT_EQ(made.status, 0) << made.output;
    }

    std::set<std::string> names_in(const std::filesystem::path& folder) {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.insert(entry.path().filename().string());
        return names;
    }

    testing::TemporaryDirectory tree_{"capture-music"};
    const std::filesystem::path shaders_ = tree_.path() / "src/tavolune/shaders";
};

// A stream's start and duration in seconds, as ffprobe reads them.
struct StreamTimes {
    double start = NAN;
    double duration = NAN;
};

StreamTimes stream_times(const std::filesystem::path& video, const char* stream) {
    const auto probed = testing::run_command(
        std::string("ffprobe -v error -select_streams ") + stream +
        " -show_entries stream=start_time,duration -of csv=p=0 '" + video.string() + "'");
    StreamTimes times;
    std::sscanf(probed.output.c_str(), "%lf,%lf", &times.start, &times.duration);
    return times;
}

// The bytes that ffmpeg decodes a stream of the video to.
std::string decoded(const std::filesystem::path& video, const std::string& output) {
    return testing::run_command("ffmpeg -nostdin -loglevel error -i '" + video.string() + "' " +
                                output + " -")
        .output;
}

struct SyncCase {
    const char* name;
    double fps;
    const char* from;
    int song_rate;
};

class CaptureMusicSyncTest : public CaptureMusicTest,
                             public ::testing::WithParamInterface<SyncCase> {};

TEST_P(CaptureMusicSyncTest, TheSoundAtTheSceneSwitchIsHeardWithinOneFrameOfItsPicture) {
    const SyncCase& c = GetParam();
    make_song("music.flac", c.song_rate);
    const std::filesystem::path video = tree_.path() / "with music.mp4";
    char fps[16];
    std::snprintf(fps, sizeof fps, "%g", c.fps);
    const auto result = capture({"--from", c.from, "--to", "13000", "--fps", fps, "--size",
                                 "160x90", "--music", "--out", video.string()});
    ASSERT_EQ(result.status, 0) << result.output;
    // Nothing but the video is left beside it.
    EXPECT_EQ(names_in(tree_.path()), (std::set<std::string>{"src", "with music.mp4"}));

    // The picture: the frame that differs most from the one before is the switch to the fractals.
    const StreamTimes picture = stream_times(video, "v:0");
    const std::string gray = decoded(video, "-map 0:v:0 -vf scale=8:8,format=gray -f rawvideo");
    const std::size_t frame_bytes = 64;
    ASSERT_GT(gray.size(), 2 * frame_bytes);
    std::size_t switch_frame = 0;
    long largest = -1;
    for (std::size_t frame = 1; frame * frame_bytes + frame_bytes <= gray.size(); ++frame) {
        long difference = 0;
        for (std::size_t i = 0; i < frame_bytes; ++i) {
            difference += std::abs(static_cast<unsigned char>(gray[frame * frame_bytes + i]) -
                                   static_cast<unsigned char>(gray[(frame - 1) * frame_bytes + i]));
        }
        if (difference > largest) {
            largest = difference;
            switch_frame = frame;
        }
    }
    const double switch_seen = picture.start + static_cast<double>(switch_frame) / c.fps;

    // The sound: the first loud sample, by the audio stream's own clock.
    const StreamTimes sound = stream_times(video, "a:0");
    const std::string samples = decoded(video, "-map 0:a:0 -ac 1 -ar 48000 -f f32le");
    std::size_t onset = 0;
    for (; (onset + 1) * sizeof(float) <= samples.size(); ++onset) {
        float sample;
        std::memcpy(&sample, samples.data() + onset * sizeof(float), sizeof sample);
        if (std::abs(sample) > 0.1f) break;
    }
    ASSERT_LT((onset + 1) * sizeof(float), samples.size()) << "the tone is not in the video";
    const double tone_heard = sound.start + static_cast<double>(onset) / 48000.0;

    const double frame = 1.0 / c.fps;
    // The switch is where the timeline puts it, on the frame grid from the range's first frame...
    const double first_frame_ms =
        std::ceil(std::stod(c.from) * c.fps / 1000.0 - 1e-9) * 1000.0 / c.fps;
    EXPECT_NEAR(switch_seen, (scene_switch_ms - first_frame_ms) / 1000.0, frame / 2);
    // ...and the tone that starts there in the song is heard with it, within a frame.
    EXPECT_NEAR(tone_heard, switch_seen, frame)
        << "picture " << switch_seen << " s, sound " << tone_heard << " s";
    // The sound lasts as long as the frames.
    EXPECT_NEAR(sound.duration, picture.duration, frame);
}

INSTANTIATE_TEST_SUITE_P(Captures, CaptureMusicSyncTest,
                         ::testing::Values(SyncCase{"Sixty", 60.0, "11000", 48000},
                                           SyncCase{"TwentyFourOffTheGrid", 24.0, "11010", 44100}),
                         [](const auto& info) { return std::string(info.param.name); });

struct RefusalCase {
    const char* name;
    // Puts the music in place.
    void (*prepare)(const std::filesystem::path& shaders);
    std::vector<std::string> arguments;
    int status;
    const char* said;
};

class CaptureMusicRefusalTest : public CaptureMusicTest,
                                public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(CaptureMusicRefusalTest, IsOneLineAndLeavesNothingBehind) {
    const RefusalCase& c = GetParam();
    c.prepare(shaders_);
    const auto before = names_in(tree_.path());
    std::vector<std::string> arguments{"--from", "11000", "--to", "11500", "--size", "160x90"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const auto result = capture(arguments);
    EXPECT_EQ(result.status, c.status) << result.output;
    EXPECT_NE(result.output.find(c.said), std::string::npos) << result.output;
    EXPECT_EQ(std::count(result.output.begin(), result.output.end(), '\n'), 1) << result.output;
    EXPECT_EQ(names_in(tree_.path()), before);
}

void no_music(const std::filesystem::path&) {}

INSTANTIATE_TEST_SUITE_P(
    Requests, CaptureMusicRefusalTest,
    ::testing::Values(
        RefusalCase{"NoMusicFile",
                    no_music,
                    {"--music", "--out", "out.mp4"},
                    1,
                    "holds no music.ogg, music.flac or music.wav"},
        RefusalCase{"TwoMusicFiles",
                    [](const std::filesystem::path& shaders) {
                        std::ofstream(shaders / "music.ogg") << "x";
                        std::ofstream(shaders / "music.wav") << "x";
                    },
                    {"--music", "--out", "out.mp4"},
                    1,
                    "holds music.ogg and music.wav; keep one music file there"},
        RefusalCase{"NotAudio",
                    [](const std::filesystem::path& shaders) {
                        std::ofstream(shaders / "music.ogg") << "no song here\n";
                    },
                    {"--music", "--out", "out.mp4"},
                    1,
                    "music.ogg is not audio that can be read"},
        RefusalCase{"Pictures",
                    no_music,
                    {"--music", "--out", "frames/"},
                    2,
                    "--music is for a whole capture into an .mp4"},
        RefusalCase{"AChunk",
                    no_music,
                    {"--music", "--chunk", "0/2", "--out", "out.mp4"},
                    2,
                    "--music is for a whole capture into an .mp4, without --chunk or --frames"},
        RefusalCase{"AJoin",
                    no_music,
                    {"--music", "--join", "--out", "out.mp4"},
                    2,
                    "--join takes only --out and --overwrite"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brelvik::capture
