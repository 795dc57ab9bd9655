// The shipped keys, built in, against the fractals' table of tweens and its edge cases.
#include "tavolune/fractals_keys.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "tavolune/fractals_table_cases.hpp"
#include "tavolune/tween.hpp"

namespace brelvik::tavolune {
namespace {

// The scene's keyframes as the table of tweens gives them, with its choice of phase and its cycle.
FractalsValues from_the_tween_table(float t) {
    const Tween julia_x[] = {{2.0f, 0.186f, 0.0f, 2500.0f},
                             {0.186f, -2.0f, 3000.0f, 5500.0f},
                             {-2.0f, 0.329f, 6000.0f, 8500.0f}};
    const Tween julia_y[] = {{2.0f, 0.588f, 0.0f, 2500.0f},
                             {0.588f, -2.0f, 3000.0f, 5500.0f},
                             {-2.0f, 0.505f, 6000.0f, 8500.0f}};
    const Tween phoenix{0.0f, 0.0f, 0.0f, 3000.0f};
    const Tween mix{1.0f, 0.0f, 0.0f, 2000.0f};
    const int phase = t < 3000.0f ? 0 : t < 6000.0f ? 1 : 2;
    const float h = std::fabs(std::fmod(t, 6000.0f) - 3000.0f) - 500.0f;
    return {julia_x[phase].value_at(t), julia_y[phase].value_at(t), phoenix.value_at(t),
            phoenix.value_at(t), mix.value_at(h)};
}

std::uint32_t bits(float value) { return std::bit_cast<std::uint32_t>(value); }

void expect_same_bits(const FractalsValues& got, const FractalsValues& wanted, float t) {
    SCOPED_TRACE(t);
    EXPECT_EQ(bits(got.julia_x), bits(wanted.julia_x));
    EXPECT_EQ(bits(got.julia_y), bits(wanted.julia_y));
    EXPECT_EQ(bits(got.phoenix_x), bits(wanted.phoenix_x));
    EXPECT_EQ(bits(got.phoenix_y), bits(wanted.phoenix_y));
    EXPECT_EQ(bits(got.mix), bits(wanted.mix));
}

TEST(FractalsKeys, TheShippedKeysGiveTheTweenTableBitForBitOnEveryFrameTime) {
    const FractalsKeys& keys = FractalsKeys::built_in();
    // Every frame time of a 60 Hz run and far more: each quarter millisecond of the scene.
    for (int quarter = 0; quarter <= 4 * 18100; ++quarter) {
        const float t = static_cast<float>(quarter) / 4.0f;
        expect_same_bits(keys.values_at(t), from_the_tween_table(t), t);
    }
    // The ends of each window and phase, the cycle's turns, and the close request's frame, each
    // with its neighbouring floats.
    for (const float edge : {0.0f, 500.0f, 2000.0f, 2500.0f, 3000.0f, 3500.0f, 5500.0f, 6000.0f,
                             8500.0f, 18000.0f, 88000.0f, 100000.0f}) {
        for (const float t : {std::nextafter(edge, -1.0f), edge, std::nextafter(edge, 1e9f)}) {
            expect_same_bits(keys.values_at(t), from_the_tween_table(t), t);
        }
    }
}

TEST(FractalsKeys, TheShippedKeysMeetTheTableAtItsEdgeCases) {
    for (const FractalsTableCase& c : fractals_table_cases) {
        SCOPED_TRACE(c.t);
        const FractalsValues values = FractalsKeys::built_in().values_at(c.t);
        EXPECT_NEAR(values.julia_x, c.julia_x, c.tolerance);
        EXPECT_NEAR(values.julia_y, c.julia_y, c.tolerance);
        EXPECT_EQ(bits(values.phoenix_x), bits(0.0f));
        EXPECT_EQ(bits(values.phoenix_y), bits(0.0f));
        EXPECT_NEAR(values.mix, c.mix, c.tolerance);
    }
    // The middle of the mix's window is a quarter, up to the last bit.
    EXPECT_LE(std::fabs(FractalsKeys::built_in().values_at(1500.0f).mix - 0.25f),
              std::nextafter(0.25f, 1.0f) - 0.25f);
}

TEST(FractalsKeys, TheMixTrackRunsOnTheCycleAndTheOthersOnTheSceneTime) {
    const FractalsKeys& keys = FractalsKeys::built_in();
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(keys.tracks[i].input, TrackInput::time) << i;
    EXPECT_EQ(keys.tracks[4].input, TrackInput::cycle);
}

}  // namespace
}  // namespace brelvik::tavolune
