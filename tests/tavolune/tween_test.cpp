// The tween's eased curve, exact at the window's ends and outside it.
#include "tavolune/tween.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace brelvik::tavolune {
namespace {

// Exact equality, not nearness: before the start, even at minus infinity, the value is exactly
// from, and at or after the end it is exactly to.
TEST(Tween, HoldsItsValuesOutsideAndMeetsThemExactlyAtTheEnds) {
    const Tween tweens[] = {
        {1.0f, 0.0f, 0.0f, 2000.0f},       {2.0f, 0.186f, 0.0f, 2500.0f},
        {0.186f, -2.0f, 3000.0f, 5500.0f}, {-2.0f, 0.329f, 6000.0f, 8500.0f},
        {0.588f, -2.0f, 3000.0f, 5500.0f},
    };
    for (const Tween& tween : tweens) {
        EXPECT_EQ(tween.value_at(tween.start_ms - 1.0f), tween.from);
        EXPECT_EQ(tween.value_at(-std::numeric_limits<float>::infinity()), tween.from);
        EXPECT_EQ(tween.value_at(tween.start_ms), tween.from);
        EXPECT_EQ(tween.value_at(tween.end_ms), tween.to);
        EXPECT_EQ(tween.value_at(tween.end_ms + 1.0f), tween.to);
        EXPECT_EQ(tween.value_at(1e9f), tween.to);
    }
}

// A worked case: with from 1, to 0 and a window of 0 to 2000 ms, x = 500 gives progress 0.25 and
// an angle of 22.5°. The value is 0.75 × 1 × cos²(22.5°), about 0.75 × 0.8536 = 0.6402. The
// tolerance is 5e-5.
TEST(Tween, FollowsTheWeightedSineCurveInsideTheWindow) {
    struct Case {
        Tween tween;
        float x;
        float expected;
    };
    const Case cases[] = {
        {{1.0f, 0.0f, 0.0f, 2000.0f}, 500.0f, 0.6402f},
        {{1.0f, 0.0f, 0.0f, 2000.0f}, 1000.0f, 0.25f},
        {{1.0f, 0.0f, 0.0f, 2000.0f}, 1500.0f, 0.0366f},
        {{2.0f, 0.186f, 0.0f, 2500.0f}, 625.0f, 1.2871f},
        {{2.0f, 0.186f, 0.0f, 2500.0f}, 1250.0f, 0.5465f},
        {{2.0f, 0.186f, 0.0f, 2500.0f}, 1875.0f, 0.1923f},
        {{0.186f, -2.0f, 3000.0f, 5500.0f}, 3625.0f, 0.0458f},
        {{0.186f, -2.0f, 3000.0f, 5500.0f}, 4250.0f, -0.4535f},
        {{0.186f, -2.0f, 3000.0f, 5500.0f}, 4875.0f, -1.2735f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(c.tween.value_at(c.x), c.expected, 5e-5f) << c.x;
    }
}

// The value recomputed here with every operation rounded on its own, as the curve is defined;
// a fused multiply-add or double-precision intermediate would differ in the last bits.
float rounded_reference(const Tween& tween, float x) {
    // volatile makes every intermediate be stored as a float, so the compiler cannot keep wider
    // precision or fuse a multiply with an add.
    volatile float progress = (x - tween.start_ms) / (tween.end_ms - tween.start_ms);
    volatile float degrees = 90.0f * progress;
    // 0.017453292 is π/180 in float, turning degrees into radians.
    volatile float angle = degrees * 0.017453292f;
    // The sine and cosine are taken in double and rounded to float once each.
    volatile float sine = static_cast<float>(std::sin(static_cast<double>(angle)));
    volatile float cosine = static_cast<float>(std::cos(static_cast<double>(angle)));
    volatile float a = progress * tween.to;
    volatile float b = a * sine;
    volatile float to_term = b * sine;
    volatile float one_minus = 1.0f - progress;
    volatile float c = one_minus * tween.from;
    volatile float d = c * cosine;
    volatile float from_term = d * cosine;
    // The result is to·progress·sin² plus from·(1−progress)·cos², each product formed left to
    // right in the order written above.
    return to_term + from_term;
}

// The test samples each window every 7 ms and requires a bit-for-bit match, so any reordering or
// contraction of value_at's arithmetic fails here.
TEST(Tween, RoundsEveryOperationToSinglePrecision) {
    const Tween tweens[] = {{2.0f, 0.186f, 0.0f, 2500.0f},
                            {0.186f, -2.0f, 3000.0f, 5500.0f},
                            {-2.0f, 0.505f, 6000.0f, 8500.0f}};
    for (const Tween& tween : tweens) {
        for (float x = tween.start_ms; x <= tween.end_ms; x += 7.0f) {
            EXPECT_EQ(tween.value_at(x), rounded_reference(tween, x)) << x;
        }
    }
}

// At the midpoint the progress is 0.5 and sin² and cos² of 45° are both 0.5. The value is
// therefore 0.25·(from + to): 0.25 for 1 and 0, and 0.25 × 2.186 for 2 and 0.186.
TEST(Tween, AtTheMiddleGivesAQuarterOfTheSum) {
    EXPECT_FLOAT_EQ((Tween{1.0f, 0.0f, 0.0f, 2000.0f}.value_at(1000.0f)), 0.25f);
    EXPECT_FLOAT_EQ((Tween{2.0f, 0.186f, 0.0f, 2500.0f}.value_at(1250.0f)), 0.25f * 2.186f);
}

// The points cover before the window, both ends, inside it and far past it.
TEST(Tween, WithBothValuesZeroIsZeroEverywhere) {
    const Tween tween{0.0f, 0.0f, 0.0f, 3000.0f};
    for (float x : {-100.0f, 0.0f, 1.0f, 1500.0f, 2999.0f, 3000.0f, 88000.0f}) {
        EXPECT_EQ(tween.value_at(x), 0.0f) << x;
    }
}

// With start equal to end, the progress formula would divide zero by zero at that point. value_at
// must still give to there, and from one millisecond before.
TEST(Tween, AWindowOfLengthZeroGivesTheEndValueAtItsPoint) {
    const Tween tween{1.0f, 5.0f, 100.0f, 100.0f};
    EXPECT_EQ(tween.value_at(99.0f), 1.0f);
    EXPECT_EQ(tween.value_at(100.0f), 5.0f);
}

}  // namespace
}  // namespace brelvik::tavolune
