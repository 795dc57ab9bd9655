// Reading music files that ffmpeg makes at test time: the three formats, and what gives no song.
#include "music/song_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <numbers>

#include "music/music_file.hpp"
#include "support/child_process.hpp"
#include "support/temporary_directory.hpp"

namespace brelvik::music {
namespace {

// The four tone constants must match the literal numbers in the ffmpeg expression inside
// make_tone, since the checks below derive expected lengths, peaks and crossings from them.
constexpr int tone_rate = 44100;
constexpr double tone_hz = 441.0;
constexpr double tone_seconds = 1.5;
constexpr double tone_amplitude = 0.125;

// A stereo tone of 1.5 s written by ffmpeg with the codec into path; ffmpeg's complaint, or empty.
std::string make_tone(const std::filesystem::path& path, const std::string& codec) {
    // The trailing 2>&1 sends ffmpeg's errors into the captured output, and -y overwrites any file
    // already at the path. Both channels get the same expression, which the left-equals-right
    // check relies on.
    const auto made = testing::run_command(
        "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "
        "'aevalsrc=exprs=0.125*sin(2*PI*441*t)|0.125*sin(2*PI*441*t):s=44100:d=1.5' -c:a " +
        codec + " '" + path.string() + "' 2>&1");
    // An empty result lets callers write ASSERT_EQ(make_tone(...), ""), so on failure the
    // assertion message shows ffmpeg's complaint.
    return made.status == 0 ? std::string() : "ffmpeg: " + made.output;
}

// read_song yields either a Song or a refusal string. A refusal is recorded as a non-fatal
// failure, and a default-constructed Song is returned so the test can go on.
Song song_or_fail(const std::filesystem::path& path) {
    auto read = read_song(path);
    if (const auto* refusal = std::get_if<std::string>(&read)) {
        ADD_FAILURE() << *refusal;
        return {};
    }
    return std::get<Song>(std::move(read));
}

// The name's extension picks ffmpeg's container. The codec string is pasted into the command as
// is, so it can carry extra options. lossless picks the tighter tolerances.
struct FormatCase {
    const char* name;
    const char* codec;
    bool lossless;
};

class SongFormatTest : public ::testing::TestWithParam<FormatCase> {
protected:
    testing::TemporaryDirectory scratch_{"song-format"};
};

TEST_P(SongFormatTest, ATonesRateChannelsLengthLevelAndPitchComeThrough) {
    const std::filesystem::path path = scratch_.path() / GetParam().name;
    ASSERT_EQ(make_tone(path, GetParam().codec), "");
    const Song song = song_or_fail(path);
    EXPECT_EQ(song.rate, tone_rate);
    EXPECT_EQ(song.channels, 2);
    // 44100 * 1.5 = 66150 frames.
    const auto expected_frames = static_cast<std::int64_t>(tone_rate * tone_seconds);
    // Vorbis's last packet may round the length to its block; the lossless ones are exact.
    EXPECT_NEAR(static_cast<double>(song.frames()), static_cast<double>(expected_frames),
                GetParam().lossless ? 0.0 : 64.0);
    float peak = 0.0f;
    int crossings = 0;
    for (std::int64_t frame = 0; frame < song.frames(); ++frame) {
        // Samples are interleaved, so frame f has left at 2f and right at 2f + 1.
        const float left = song.samples[frame * 2];
        EXPECT_EQ(left, song.samples[frame * 2 + 1]) << "frame " << frame;
        // Stops at the first failure, so a mismatched file gives one message instead of thousands.
        if (HasFailure()) break;
        peak = std::max(peak, std::abs(left));
        // A sign change of the left channel between neighbouring frames counts as one zero
        // crossing.
        if (frame > 0 && (song.samples[(frame - 1) * 2] < 0.0f) != (left < 0.0f)) ++crossings;
    }
    // For the lossless codecs the peak may be off by one 16-bit step, 1/32768.
    EXPECT_NEAR(peak, tone_amplitude, GetParam().lossless ? 1.0 / 32768 : 0.01);
    // 441 Hz for 1.5 s gives 661.5 cycles, and at two crossings a cycle that is 1323, give or take
    // 4.
    EXPECT_NEAR(crossings, 2 * tone_hz * tone_seconds, 4);
}

INSTANTIATE_TEST_SUITE_P(Formats, SongFormatTest,
                         ::testing::Values(FormatCase{"music.ogg", "libvorbis", false},
                                           FormatCase{"music.flac", "flac -sample_fmt s16", true},
                                           FormatCase{"music.wav", "pcm_s16le", true}),
                         [](const auto& info) { return std::string(info.param.name).substr(6); });

TEST(SongFileTest, AWavesSamplesAreTheTonesAndAFlacOfTheSameToneHasTheSameSamples) {
    testing::TemporaryDirectory scratch("song-samples");
    ASSERT_EQ(make_tone(scratch.path() / "music.wav", "pcm_s16le"), "");
    ASSERT_EQ(make_tone(scratch.path() / "music.flac", "flac -sample_fmt s16"), "");
    const Song wav = song_or_fail(scratch.path() / "music.wav");
    const Song flac = song_or_fail(scratch.path() / "music.flac");
    ASSERT_EQ(wav.samples.size(), flac.samples.size());
    // EXPECT_TRUE keeps a mismatch from printing both vectors of 132300 floats.
    EXPECT_TRUE(wav.samples == flac.samples);
    // Checks every 97th frame against the sine computed at frame / rate, within one and a half
    // 16-bit steps.
    for (std::int64_t frame = 0; frame < wav.frames(); frame += 97) {
        const double tone =
            tone_amplitude * std::sin(2.0 * std::numbers::pi * tone_hz * frame / tone_rate);
        ASSERT_NEAR(wav.samples[frame * 2], tone, 1.5 / 32768) << "frame " << frame;
    }
}

// what names the instance, make builds whatever should stand at the path, and said is a phrase the
// refusal must contain.
struct RefusalCase {
    const char* what;
    // Makes what stands at the path.
    void (*make)(const std::filesystem::path&);
    const char* said;
};

class SongRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(SongRefusalTest, IsOneLineNamingTheFile) {
    testing::TemporaryDirectory scratch("song-refusal");
    // The name is always music.ogg, whatever make puts there.
    const std::filesystem::path path = scratch.path() / "music.ogg";
    GetParam().make(path);
    const auto read = read_song(path);
    ASSERT_TRUE(std::holds_alternative<std::string>(read));
    const std::string& refusal = std::get<std::string>(read);
    // The refusal must name the file, contain the case's phrase, and fit on one line.
    EXPECT_NE(refusal.find("the music file " + path.string()), std::string::npos) << refusal;
    EXPECT_NE(refusal.find(GetParam().said), std::string::npos) << refusal;
    EXPECT_EQ(refusal.find('\n'), std::string::npos) << refusal;
}

INSTANTIATE_TEST_SUITE_P(
    Files, SongRefusalTest,
    ::testing::Values(
        RefusalCase{"Missing", [](const std::filesystem::path&) {}, "cannot be read"},
        RefusalCase{"Text",
                    [](const std::filesystem::path& path) {
                        // The temporary stream is written, then closed at the end of the
                        // statement.
                        std::ofstream(path) << "not a song at all, only some words\n";
                    },
                    "is not audio that can be read"},
        RefusalCase{"Empty", [](const std::filesystem::path& path) { std::ofstream{path}; },
                    "is not audio that can be read"},
        // Read without a writer, a FIFO would wait for ever.
        RefusalCase{"Fifo", [](const std::filesystem::path& path) { ::mkfifo(path.c_str(), 0600); },
                    "is not a regular file"},
        RefusalCase{
            "Folder",
            [](const std::filesystem::path& path) { std::filesystem::create_directory(path); },
            "is not a regular file"},
        RefusalCase{"Silence",
                    [](const std::filesystem::path& path) {
                        // Zero frames in a well-formed file.
                        testing::run_command(
                            "ffmpeg -nostdin -loglevel error -y -f lavfi -i anullsrc=r=8000 "
                            "-t 0 -c:a pcm_s16le -f wav '" +
                            path.string() + "'");
                    },
                    "holds no sound"},
        RefusalCase{"TooLong",
                    [](const std::filesystem::path& path) {
                        // 1260 s is 21 minutes, just past the 20-minute limit. Mono silence at
                        // 8000 Hz keeps the file small.
                        testing::run_command(
                            "ffmpeg -nostdin -loglevel error -y -f lavfi -i "
                            "anullsrc=r=8000:cl=mono -t 1260 -c:a flac -f flac '" +
                            path.string() + "'");
                    },
                    "lasts more than 20 minutes"}),
    [](const auto& info) { return std::string(info.param.what); });

// find_music_file gives an optional path and an optional refusal. In an empty folder, both are
// unset.
TEST(MusicFileTest, TheOneMusicFileOfTheFolderIsFoundAndTwoAreRefusedByName) {
    testing::TemporaryDirectory folder("music-file");
    EXPECT_FALSE(find_music_file(folder.path()).path);
    EXPECT_FALSE(find_music_file(folder.path()).refusal);
    // Each accepted name is created alone and removed before the next, so every pass finds exactly
    // one file.
    for (const std::string_view name : music_file_names) {
        std::ofstream{folder.path() / name};
        const MusicFile found = find_music_file(folder.path());
        EXPECT_EQ(found.path, folder.path() / name);
        EXPECT_FALSE(found.refusal);
        std::filesystem::remove(folder.path() / name);
    }
    // Another name, or another case, is not the music.
    std::ofstream{folder.path() / "Music.ogg"};
    std::ofstream{folder.path() / "music.mp3"};
    EXPECT_FALSE(find_music_file(folder.path()).path);
    std::ofstream{folder.path() / "music.wav"};
    std::ofstream{folder.path() / "music.flac"};
    // With two accepted names present, the path is unset and the refusal lists both names, flac
    // before wav.
    const MusicFile two = find_music_file(folder.path());
    EXPECT_FALSE(two.path);
    ASSERT_TRUE(two.refusal);
    EXPECT_EQ(*two.refusal, folder.path().string() +
                                " holds music.flac and music.wav; keep one music file there");
    // A dangling link under the name is found, so that reading it says what is wrong.
    std::filesystem::remove(folder.path() / "music.wav");
    std::filesystem::remove(folder.path() / "music.flac");
    // create_symlink takes the target first: music.ogg points at gone.ogg, which does not exist.
    std::filesystem::create_symlink(folder.path() / "gone.ogg", folder.path() / "music.ogg");
    EXPECT_EQ(find_music_file(folder.path()).path, folder.path() / "music.ogg");
}

}  // namespace
}  // namespace brelvik::music
