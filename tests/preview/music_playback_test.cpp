// The music through a real SDL audio device: SDL's disk driver, which plays at the device's pace
// into a file, so what was heard can be read back.
#include "preview/music_playback.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/child_process.hpp"
#include "support/temporary_directory.hpp"

namespace brelvik::preview {
namespace {

using namespace std::chrono_literals;
using Clock = MusicPlayback::Clock;

// Frame n of the song is n / 2^21, so a sample heard says where in the song it was read.
constexpr double playback_frame_value = 1.0 / 2097152.0;
// The rate of the ramp that make_ramp writes (its s=48000), used to turn a heard sample back into
// ms and to bound the size of a jump.
constexpr int playback_rate = 48000;

// Each test points SDL at its disk driver, which writes what the device plays into heard_, inside
// a temporary folder that also holds the music.
class MusicPlaybackTest : public ::testing::Test {
protected:
    // The variables are set before any MusicPlayback is built, because SDL reads them when the
    // device is opened; heard_ is ready here since members are initialized before the constructor
    // body runs.
    MusicPlaybackTest() {
        ::setenv("SDL_AUDIODRIVER", "disk", 1);
        ::setenv("SDL_DISKAUDIOFILE", heard_.c_str(), 1);
    }
    // ALSA_CONFIG_PATH is cleared too, because the NoSoundCard case sets it and later tests in the
    // same process would inherit it.
    ~MusicPlaybackTest() override {
        ::unsetenv("SDL_AUDIODRIVER");
        ::unsetenv("SDL_DISKAUDIOFILE");
        ::unsetenv("ALSA_CONFIG_PATH");
    }

    // Writes an 8 s, 48 kHz float WAV whose sample n is n/2097152, the same encoding that
    // playback_frame_value reads back; 2>&1 puts ffmpeg's complaints into the assertion message.
    void make_ramp(const std::string& name) {
        const auto made = testing::run_command(
            "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "
            "'aevalsrc=exprs=n/2097152:s=48000:d=8' -c:a pcm_f32le '" +
            (folder_.path() / name).string() + "' 2>&1");
        ASSERT_EQ(made.status, 0) << made.output;
    }

    // Reads the disk driver's file as raw native floats; a trailing partial float is dropped by
    // the integer division.
    std::vector<float> heard() const {
        const std::string bytes = testing::read_file(heard_);
        std::vector<float> samples(bytes.size() / sizeof(float));
        std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
        return samples;
    }

    // Declared before heard_ on purpose: members are built in declaration order, so the folder's
    // path exists when heard_ is computed from it.
    testing::TemporaryDirectory folder_{"music-playback"};
    const std::filesystem::path heard_ = folder_.path() / "heard.f32";
};

TEST_F(MusicPlaybackTest, PlaysFromTheClocksTimeOnAndFallsSilentOnAPause) {
    make_ramp("music.wav");
    std::ostringstream errors;
    {
        // Built in its own block so the device is closed, and the disk file finished, before
        // heard() reads it.
        MusicPlayback music(folder_.path(), errors);
        ASSERT_TRUE(music.audible()) << errors.str();
        // The waveform's length may differ from 8000 ms by at most one bucket.
        EXPECT_NEAR(music.waveform().duration_ms(), 8000.0, music.waveform().bucket_ms);
        PreviewClock clock(2000.0, true);
        const Clock::time_point started = Clock::now();
        music.follow(clock, false, started);
        for (int update = 0; update < 20; ++update) {
            std::this_thread::sleep_for(16ms);
            const Clock::time_point now = Clock::now();
            // Advances by real time since start minus what the clock has already moved past 2000,
            // so it keeps pace with the wall: after the first 16.2 ms sleep the clock shows about
            // 2016.
            clock.advance(std::chrono::duration<double, std::milli>(now - started).count() -
                          (clock.shown_ms() - 2000.0));
            music.follow(clock, false, now);
        }
        // Pausing here is what should turn the rest of the file into silence.
        clock.toggle_playing();
        music.follow(clock, false, Clock::now());
        // The device has taken a few buffers of silence before it closes.
        std::this_thread::sleep_for(150ms);
    }
    EXPECT_EQ(errors.str(), "");
    const std::vector<float> samples = heard();
    ASSERT_FALSE(samples.empty());
    // What was heard: the song from about 2 s on, frame after frame, then only silence.
    std::size_t first = 0;
    while (first < samples.size() && samples[first] == 0.0f) ++first;
    ASSERT_LT(first, samples.size()) << "nothing was heard";
    // Sample value over 2^-21 gives the song's frame, times 1000/48000 gives ms: frame 96000 is
    // 2000 ms; up to 250 ms is allowed for the device to start.
    const double first_ms = samples[first] / playback_frame_value * 1000.0 / playback_rate;
    EXPECT_GE(first_ms, 2000.0);
    EXPECT_LT(first_ms, 2000.0 + 250.0);
    // Frame after frame; a device that lags behind the clock (the disk driver paces itself by
    // sleeping, which a loaded machine stretches) is brought back into step by short jumps ahead.
    std::size_t last = first;
    // Walks the heard sound until the first zero, which marks where the pause began.
    while (last + 1 < samples.size() && samples[last + 1] != 0.0f) {
        const double step = (samples[last + 1] - samples[last]) / playback_frame_value;
        // A step of one song frame is normal; anything else must be forward and less than 0.25 s
        // (12000 frames).
        if (std::abs(step - 1.0) > 1e-3) {
            EXPECT_GT(step, 0.0) << "the sound went back at sample " << last;
            EXPECT_LT(step, 0.25 * playback_rate) << "a jump at sample " << last;
        }
        ++last;
    }
    // More than 4800 frames, 100 ms of song, must have been heard between start and pause.
    EXPECT_GT(last - first, static_cast<std::size_t>(playback_rate / 10))
        << "too little was played";
    for (std::size_t i = last + 1; i < samples.size(); ++i)
        ASSERT_EQ(samples[i], 0.0f) << "sound after the pause at sample " << i;
    EXPECT_GT(samples.size() - last, 1024u) << "no silence was heard after the pause";
}

TEST_F(MusicPlaybackTest, AScrubIsSilentAndAFrameStepToo) {
    make_ramp("music.wav");
    std::ostringstream errors;
    {
        MusicPlayback music(folder_.path(), errors);
        ASSERT_TRUE(music.audible()) << errors.str();
        PreviewClock clock(3000.0, true);
        // The second argument true is the scrub case: the test expects nothing heard from it, and
        // nothing from the paused frame steps after it.
        music.follow(clock, true, Clock::now());
        std::this_thread::sleep_for(100ms);
        clock.toggle_playing();
        for (int step = 0; step < 5; ++step) {
            clock.step_frame(1);
            music.follow(clock, false, Clock::now());
            std::this_thread::sleep_for(20ms);
        }
    }
    const std::vector<float> samples = heard();
    ASSERT_FALSE(samples.empty());
    // Every sample the device took, from opening to closing, must be zero.
    EXPECT_EQ(std::count(samples.begin(), samples.end(), 0.0f),
              static_cast<std::ptrdiff_t>(samples.size()));
}

// One folder that leaves the music silent: prepare fills the folder and environment, said is the
// text expected in the one line, and waveform tells whether a waveform is still expected.
struct SilentCase {
    const char* name;
    void (*prepare)(const std::filesystem::path& folder);
    const char* said;  // empty for nothing said
    bool waveform;
};

class MusicPlaybackSilentTest : public MusicPlaybackTest,
                                public ::testing::WithParamInterface<SilentCase> {};

TEST_P(MusicPlaybackSilentTest, SaysWhyInOneLineAndPlaysNothing) {
    GetParam().prepare(folder_.path());
    std::ostringstream errors;
    // Nothing but the line said on errors: no library's own lines on the process's stderr.
    ::testing::internal::CaptureStderr();
    MusicPlayback music(folder_.path(), errors);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(music.audible());
    // A waveform is expected exactly when the file itself decodes, as in the two device cases.
    EXPECT_EQ(!music.waveform().low.empty(), GetParam().waveform);
    const std::string said = errors.str();
    if (*GetParam().said == '\0') {
        EXPECT_EQ(said, "");
    } else {
        EXPECT_NE(said.find(GetParam().said), std::string::npos) << said;
        // The reason must come in a single line, ending its one newline, with the shared tail.
        EXPECT_NE(said.find("(the preview plays silent)"), std::string::npos) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
    PreviewClock clock(0.0, true);
    // follow still runs on a playback that is not audible, so each case goes through that path
    // too.
    music.follow(clock, false, Clock::now());
}

INSTANTIATE_TEST_SUITE_P(
    Folders, MusicPlaybackSilentTest,
    ::testing::Values(
        SilentCase{"NoMusic", [](const std::filesystem::path&) {}, "", false},
        SilentCase{"NotAudio",
                   [](const std::filesystem::path& folder) {
                       // A file with a music name whose contents are text.
                       std::ofstream(folder / "music.flac") << "words, not a song\n";
                   },
                   "music.flac is not audio that can be read", false},
        SilentCase{"TwoFiles",
                   [](const std::filesystem::path& folder) {
                       std::ofstream(folder / "music.flac") << "x";
                       // Two music files; the expected line names them ogg first, then flac.
                       std::ofstream(folder / "music.ogg") << "x";
                   },
                   "holds music.ogg and music.flac; keep one music file there", false},
        SilentCase{"NoAudioDevice",
                   [](const std::filesystem::path& folder) {
                       // A 1 s sine that decodes, so the waveform is made, while the unknown
                       // driver name leaves no device.
                       testing::run_command(
                           "ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=d=1 '" +
                           (folder / "music.ogg").string() + "'");
                       ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
                   },
                   "no audio for the music", true},
        // ALSA with no sound card (a configuration without one) says nothing of its own.
        SilentCase{"NoSoundCard",
                   [](const std::filesystem::path& folder) {
                       // ALSA given an empty configuration, so it finds no card; the fixture's
                       // destructor clears the variable again.
                       testing::run_command(
                           "ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=d=1 '" +
                           (folder / "music.ogg").string() + "'");
                       ::setenv("SDL_AUDIODRIVER", "alsa", 1);
                       ::setenv("ALSA_CONFIG_PATH", "/dev/null", 1);
                   },
                   "no audio for the music", true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brelvik::preview
