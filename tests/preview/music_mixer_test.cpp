// The mixer's sound against the timeline it follows: a song whose every sample says its own frame,
// so each sample mixed tells where in the song it was read.
#include "preview/music_mixer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace brelvik::preview {
namespace {

using Clock = MusicMixer::Clock;
using Timeline = MusicMixer::Timeline;

constexpr int ramp_rate = 48000;
// Frame i of the song is i / 2^21, exact in a float for every frame of the song.
constexpr double ramp_frame_value = 1.0 / 2097152.0;
constexpr double ramp_ms = 20000.0;

std::shared_ptr<const music::Song> ramp_song() {
    auto song = std::make_shared<music::Song>();
    song->rate = ramp_rate;
    song->channels = 1;
    const auto frames = static_cast<std::int64_t>(ramp_ms * ramp_rate / 1000.0);
    for (std::int64_t frame = 0; frame < frames; ++frame)
        song->samples.push_back(static_cast<float>(frame * ramp_frame_value));
    return song;
}

// Where in the song a mixed sample was read, in ms.
double song_position_ms(float sample) { return sample / ramp_frame_value * 1000.0 / ramp_rate; }

Timeline playing(double position_ms, double speed = 1.0) {
    return {.position_ms = position_ms,
            .speed = speed,
            .playing = true,
            .loop_start_ms = 0.0,
            .loop_end_ms = 29999.0};
}

Timeline paused(double position_ms) {
    Timeline timeline = playing(position_ms);
    timeline.playing = false;
    return timeline;
}

// A step of a case: the clock's word at a moment, or a buffer mixed to be heard then, read back
// as the song's position of its first frame (none for silence) and the ms of song per frame.
struct MixerStep {
    double at_ms;
    std::optional<Timeline> follow;
    std::optional<double> first_ms = std::nullopt;
    double ms_per_frame = 1000.0 / ramp_rate;
};

struct MixerCase {
    const char* name;
    std::vector<MixerStep> steps;
};

class MusicMixerTest : public ::testing::TestWithParam<MixerCase> {};

TEST_P(MusicMixerTest, EachBufferIsReadFromWhereTheTimelineStandsWhenItIsHeard) {
    MusicMixer mixer(ramp_song(), ramp_rate, 1);
    const Clock::time_point start = Clock::now();
    const auto moment = [&](double ms) {
        return start + std::chrono::duration_cast<Clock::duration>(
                           std::chrono::duration<double, std::milli>(ms));
    };
    constexpr int frames = 480;
    std::vector<float> buffer(frames);
    for (const MixerStep& step : GetParam().steps) {
        if (step.follow) {
            mixer.follow(*step.follow, moment(step.at_ms));
            continue;
        }
        std::fill(buffer.begin(), buffer.end(), -1.0f);
        mixer.mix(buffer.data(), frames, moment(step.at_ms));
        if (!step.first_ms) {
            EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 0.0f), frames)
                << "silence at " << step.at_ms << " ms";
            continue;
        }
        EXPECT_NEAR(song_position_ms(buffer[0]), *step.first_ms, 0.01) << "at " << step.at_ms;
        for (int frame = 1; frame < frames; ++frame) {
            ASSERT_NEAR(song_position_ms(buffer[frame]) - song_position_ms(buffer[frame - 1]),
                        step.ms_per_frame, 1e-4)
                << "at " << step.at_ms << " ms, frame " << frame;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Timelines, MusicMixerTest,
    ::testing::Values(
        MixerCase{"PlaysFromTheClocksPosition", {{0, playing(2000)}, {0, {}, 2000.0}}},
        // The second buffer goes on where the first ended, 480 frames being 10 ms.
        MixerCase{"GoesOnFromBufferToBuffer",
                  {{0, playing(0)}, {0, {}, 0.0}, {10, {}, 10.0}, {20, {}, 20.0}}},
        // Between the clock's words the timeline is where it would have played to by then.
        MixerCase{"PlaysOnBetweenTheClocksWords", {{0, playing(1000)}, {250, {}, 1250.0}}},
        MixerCase{"IsSilentWhilePaused",
                  {{0, paused(5000)},
                   {0, {}},
                   {100, {}},
                   {200, playing(5000)},
                   {200, {}, 5000.0},
                   {300, paused(5100)},
                   {300, {}}}},
        MixerCase{"JumpsWithASeek",
                  {{0, playing(0)}, {0, {}, 0.0}, {10, playing(7000)}, {10, {}, 7000.0}}},
        // The clock's whole milliseconds and its pace between frames never make the sound jump.
        MixerCase{"LeavesASmallDriftAlone",
                  {{0, playing(0)}, {0, {}, 0.0}, {10, playing(25)}, {10, {}, 10.0}}},
        MixerCase{"PlaysTwiceAsFastAtSpeedTwo",
                  {{0, playing(1000, 2.0)},
                   {0, {}, 1000.0, 2000.0 / ramp_rate},
                   {10, {}, 1020.0, 2000.0 / ramp_rate}}},
        MixerCase{"PlaysAtAQuarterAtSpeedAQuarter",
                  {{0, playing(1000, 0.25)}, {100, {}, 1025.0, 250.0 / ramp_rate}}},
        MixerCase{"IsSilentPastTheSongsEnd", {{0, playing(ramp_ms + 10)}, {0, {}}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MusicMixerLoopTest, PastTheLoopsEndTheSongGoesOnFromItsStartAsTheClockDoes) {
    MusicMixer mixer(ramp_song(), ramp_rate, 1);
    Timeline loop = playing(1000);
    loop.loop_start_ms = 1000;
    loop.loop_end_ms = 1010;
    const Clock::time_point now = Clock::now();
    mixer.follow(loop, now);
    std::vector<float> buffer(2000);
    mixer.mix(buffer.data(), static_cast<int>(buffer.size()), now);
    // Up to 10.5 ms into the loop (frame 504), as the clock shows 1010 ms there; then from 1000.
    for (std::size_t frame = 0; frame < buffer.size(); ++frame) {
        ASSERT_NEAR(song_position_ms(buffer[frame]),
                    1000.0 + static_cast<double>(frame % 505) * 1000.0 / ramp_rate, 1e-6)
            << "frame " << frame;
    }
    // The clock, past the end itself, says so a little later: the sound does not jump again.
    mixer.follow(playing(1000.0 + 10.0), now + std::chrono::milliseconds(10));
    std::vector<float> next(48);
    mixer.mix(next.data(), 48, now + std::chrono::milliseconds(10));
    EXPECT_NEAR(song_position_ms(next[0]), 1000.0 + (2000 % 505) * 1000.0 / ramp_rate, 1e-6);
}

TEST(MusicMixerDeviceTest, ADeviceOfAnotherRateAndMoreChannelsHearsTheSongAtItsOwnPace) {
    MusicMixer mixer(ramp_song(), 44100, 2);
    const Clock::time_point now = Clock::now();
    mixer.follow(playing(3000), now);
    std::vector<float> buffer(2 * 441);
    mixer.mix(buffer.data(), 441, now);
    for (int frame = 0; frame < 441; ++frame) {
        // 441 frames of the device are 10 ms of the song, read between its frames.
        ASSERT_NEAR(song_position_ms(buffer[2 * frame]), 3000.0 + frame * 1000.0 / 44100, 5e-4)
            << frame;
        ASSERT_EQ(buffer[2 * frame], buffer[2 * frame + 1]) << frame;
    }
}

}  // namespace
}  // namespace brelvik::preview
