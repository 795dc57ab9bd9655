// The preview's session with music beside its shaders: what SDL's disk driver heard follows the
// clock through play, seek, speed and pause, as the window's loop drives it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

#include "preview/preview_session.hpp"
#include "support/child_process.hpp"
#include "support/demo_harness.hpp"
#include "support/gl_context.hpp"

namespace brelvik::preview {
namespace {

using namespace std::chrono_literals;
using Clock = PreviewSession::Clock;

// Frame n of the song is n / 2^21: a sample heard says where in the song it was read.
constexpr double heard_frame_value = 1.0 / 2097152.0;
constexpr int heard_rate = 48000;

class PreviewMusicTest : public testing::GlTest {
protected:
    void SetUp() override {
        testing::GlTest::SetUp();
        testing::use_prepared_drawing();
        ::setenv("SDL_AUDIODRIVER", "disk", 1);
        ::setenv("SDL_DISKAUDIOFILE", heard_.c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("SDL_AUDIODRIVER");
        ::unsetenv("SDL_DISKAUDIOFILE");
    }

    // Updates the session as the window's loop does, for the time given.
    static void play_for(PreviewSession& session, Clock::duration time) {
        const auto end = Clock::now() + time;
        while (Clock::now() < end) {
            session.update(Clock::now());
            std::this_thread::sleep_for(5ms);
        }
    }

    testing::ScratchDirectory directory_;
    const tavolune::ShaderFolder folder_{directory_.path() / "src/tavolune/shaders"};
    const std::filesystem::path heard_ = directory_.path() / "heard.f32";
    std::ostringstream out_;
    std::ostringstream errors_;
};

// A stretch of the song heard without a jump: where it began, in song ms, and its last step.
struct HeardRun {
    double first_ms;
    double last_ms;
    double last_step;
};

TEST_F(PreviewMusicTest, TheSoundHeardFollowsPlaySeekSpeedAndPause) {
    const auto made = testing::run_command(
        "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "
        "'aevalsrc=exprs=n/2097152:s=48000:d=12' -c:a pcm_f32le '" +
        (folder_.path() / "music.wav").string() + "' 2>&1");
    ASSERT_EQ(made.status, 0) << made.output;
    {
        PreviewSession session(folder_, {.at_ms = 2000.0}, out_, errors_);
        ASSERT_TRUE(session.music().audible()) << errors_.str();
        EXPECT_NEAR(session.music().waveform().duration_ms(), 12000.0,
                    session.music().waveform().bucket_ms);
        // The overlay draws the song's waveform under the keys.
        EXPECT_EQ(session.keys_view().waveform, &session.music().waveform());
        play_for(session, 100ms);
        session.apply(PreviewCommand::toggle_playing);
        play_for(session, 300ms);
        session.apply(SeekTo{6000.0});
        play_for(session, 300ms);
        session.apply(PreviewCommand::faster);
        play_for(session, 300ms);
        session.apply(PreviewCommand::toggle_playing);
        play_for(session, 200ms);
    }
    EXPECT_EQ(errors_.str(), "");
    const std::string bytes = testing::read_file(heard_);
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    const auto song_ms = [](float sample) {
        return sample / heard_frame_value * 1000.0 / heard_rate;
    };

    // Silence while paused at the start; then the runs of the song heard, each a jump from the
    // last; silence after the pause.
    std::size_t at = 0;
    while (at < samples.size() && samples[at] == 0.0f) ++at;
    EXPECT_GT(at, 0u) << "the paused start was not silent";
    std::vector<HeardRun> runs;
    for (; at < samples.size() && samples[at] != 0.0f; ++at) {
        const double step =
            runs.empty() ? NAN : (samples[at] - samples[at - 1]) / heard_frame_value;
        if (runs.empty() || (std::abs(step - 1.0) > 1e-3 && std::abs(step - 2.0) > 1e-3)) {
            runs.push_back({song_ms(samples[at]), song_ms(samples[at]), NAN});
        } else {
            runs.back().last_ms = song_ms(samples[at]);
            runs.back().last_step = step;
        }
    }
    for (; at < samples.size(); ++at) ASSERT_EQ(samples[at], 0.0f) << "sound after the pause";
    // The seek is the one long jump; a device that lags behind the clock (SDL's disk driver paces
    // itself by sleeping, which a loaded machine stretches) is brought back into step by short
    // jumps forward.
    ASSERT_GE(runs.size(), 2u);
    std::size_t seeks = 0;
    for (std::size_t run = 1; run < runs.size(); ++run) {
        const double jump = runs[run].first_ms - runs[run - 1].last_ms;
        if (std::abs(jump) > 1000.0) {
            ++seeks;
            EXPECT_GE(runs[run].first_ms, 6000.0);
            EXPECT_LT(runs[run].first_ms, 6000.0 + 250.0);
        } else {
            EXPECT_GT(jump, 0.0) << "the sound went back at " << runs[run].first_ms << " ms";
            EXPECT_LT(jump, 250.0) << "at " << runs[run].first_ms << " ms";
        }
    }
    EXPECT_EQ(seeks, 1u);
    // The first run starts where the clock stood when Space was pressed (a little later, by when
    // the device took it).
    EXPECT_GE(runs.front().first_ms, 2000.0);
    EXPECT_LT(runs.front().first_ms, 2000.0 + 250.0);
    // Twice as fast after the speed went up: the song read two frames a frame.
    EXPECT_NEAR(runs.back().last_step, 2.0, 1e-3);
}

// The time paused is no time played: Space goes on from the picture and the sound it stopped at,
// however long the preview waited meanwhile.
TEST_F(PreviewMusicTest, PlayingGoesOnFromWhereItWasPaused) {
    PreviewSession session(folder_, {.at_ms = 20000.0}, out_, errors_);
    // Without a song the overlay has no waveform to draw.
    EXPECT_EQ(session.keys_view().waveform, nullptr);
    const Clock::time_point start = Clock::now();
    session.update(start);
    session.update(start + 1s);
    session.apply(PreviewCommand::toggle_playing);
    session.update(start + 2s);
    EXPECT_EQ(session.keys_view().shown_ms, 20000.0f);
    session.update(start + 2s + 100ms);
    EXPECT_EQ(session.keys_view().shown_ms, 20100.0f);
    // Paused, it holds the time last shown.
    session.apply(PreviewCommand::toggle_playing);
    session.update(start + 2s + 150ms);
    EXPECT_EQ(session.keys_view().shown_ms, 20100.0f);
    session.update(start + 5s);
    session.apply(PreviewCommand::toggle_playing);
    session.update(start + 6s);
    EXPECT_EQ(session.keys_view().shown_ms, 20100.0f);
    session.update(start + 6s + 40ms);
    EXPECT_EQ(session.keys_view().shown_ms, 20140.0f);
}

}  // namespace
}  // namespace brelvik::preview
