// The waveform's buckets and a song's clips, from songs made in memory.
#include "music/song_waveform.hpp"

#include <gtest/gtest.h>

namespace brelvik::music {
namespace {

// 1000 frames a second, so a millisecond is a frame.
Song song_of(int channels, std::vector<float> samples) {
    return {.rate = 1000, .channels = channels, .samples = std::move(samples)};
}

TEST(SongWaveformTest, EachBucketHoldsItsLowestAndHighestSampleOverEveryChannel) {
    // Stereo, 5 frames, buckets of 2 ms: [0, 1], [2, 3], [4] (the last partly past the end).
    const Song song = song_of(2, {0.1f, -0.2f, 0.5f, 0.0f,   // frames 0, 1
                                  -0.7f, 0.3f, 0.2f, 0.25f,  // frames 2, 3
                                  2.0f, -3.0f});             // frame 4, beyond full scale
    const Waveform waveform = song_waveform(song, 2.0);
    EXPECT_EQ(waveform.bucket_ms, 2.0);
    EXPECT_EQ(waveform.low, (std::vector<float>{-0.2f, -0.7f, -1.0f}));
    EXPECT_EQ(waveform.high, (std::vector<float>{0.5f, 0.3f, 1.0f}));
    EXPECT_EQ(waveform.duration_ms(), 6.0);
}

TEST(SongWaveformTest, BucketsFollowTheSongsRateAndCoverItWhole) {
    struct Case {
        int rate;
        double bucket_ms;
        std::size_t buckets;
    };
    for (const Case& c : {Case{44100, 2.0, 500}, Case{48000, 2.0, 500}, Case{22050, 3.0, 334},
                          Case{8000, 0.5, 2000}}) {
        // One second of a ramp from -1 to 1.
        Song song{.rate = c.rate, .channels = 1, .samples = {}};
        for (int frame = 0; frame < c.rate; ++frame)
            song.samples.push_back(-1.0f + 2.0f * static_cast<float>(frame) / c.rate);
        const Waveform waveform = song_waveform(song, c.bucket_ms);
        ASSERT_EQ(waveform.low.size(), c.buckets) << c.rate;
        // Each bucket starts where the one before ended: the ramp's lows rise bucket by bucket,
        // and a bucket's high is about the next one's low.
        for (std::size_t i = 1; i < waveform.low.size(); ++i) {
            ASSERT_GT(waveform.low[i], waveform.low[i - 1]) << c.rate << " bucket " << i;
            ASSERT_NEAR(waveform.high[i - 1], waveform.low[i], 2.5f / c.rate) << c.rate;
        }
        EXPECT_EQ(waveform.low.front(), -1.0f);
        EXPECT_NEAR(waveform.high.back(), 1.0f, 2.5f / c.rate);
        // The song's middle, through range: the two halves of the ramp.
        const auto [low, high] = waveform.range(0.0, 500.0);
        EXPECT_EQ(low, -1.0f);
        EXPECT_NEAR(high, 0.0f, 4.0f * c.bucket_ms / 1000.0f + 2.5f / c.rate);
    }
}

TEST(SongWaveformTest, AnEmptySongHasNoBuckets) {
    const Waveform waveform = song_waveform(song_of(2, {}));
    EXPECT_TRUE(waveform.low.empty());
    EXPECT_EQ(waveform.range(0.0, 1000.0), (std::pair{0.0f, 0.0f}));
}

TEST(SongClipTest, AClipHasItsLengthWithSilenceWhereTheSongHasNone) {
    const Song song = song_of(2, {1, -1, 2, -2, 3, -3});
    struct Case {
        double from_ms;
        std::int64_t frames;
        std::vector<float> clip;
    };
    for (const Case& c :
         {Case{0.0, 3, {1, -1, 2, -2, 3, -3}}, Case{1.0, 1, {2, -2}}, Case{0.6, 2, {2, -2, 3, -3}},
          Case{2.0, 3, {3, -3, 0, 0, 0, 0}}, Case{-2.0, 3, {0, 0, 0, 0, 1, -1}},
          Case{-1.0, 5, {0, 0, 1, -1, 2, -2, 3, -3, 0, 0}}, Case{9.0, 1, {0, 0}},
          Case{-9.0, 2, {0, 0, 0, 0}}, Case{1.0, 0, {}}}) {
        EXPECT_EQ(song_clip(song, c.from_ms, c.frames), c.clip) << c.from_ms << " " << c.frames;
    }
}

}  // namespace
}  // namespace brelvik::music
