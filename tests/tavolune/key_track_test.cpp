// Each curve between keys against its formula, and a track's holds before and after its keys.
#include "tavolune/key_track.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tavolune/tween.hpp"

namespace brelvik::tavolune {
namespace {

KeyTrack two_keys(Curve curve, float from, float to) {
    return {TrackInput::time, {{1000.0f, from, curve}, {3000.0f, to, Curve::hold}}};
}

TEST(KeyTrack, EachCurveFollowsItsFormulaBetweenTwoKeys) {
    const float pairs[][2] = {{1.0f, 0.0f}, {2.0f, 0.186f}, {0.186f, -2.0f}, {-3.5f, 7.25f}};
    for (const auto& pair : pairs) {
        const float a = pair[0];
        const float b = pair[1];
        for (const float x : {1000.0f, 1250.0f, 1500.0f, 2000.0f, 2600.0f, 2999.0f}) {
            SCOPED_TRACE(testing::Message() << a << " to " << b << " at " << x);
            const double p = (x - 1000.0) / 2000.0;
            const double smooth = p * p * (3.0 - 2.0 * p);
            const double angle = 90.0 * p * 3.14159265358979 / 180.0;
            const double ease = p * std::sin(angle) * std::sin(angle) * b +
                                (1.0 - p) * std::cos(angle) * std::cos(angle) * a;
            EXPECT_EQ(two_keys(Curve::hold, a, b).value_at(x), a);
            EXPECT_NEAR(two_keys(Curve::linear, a, b).value_at(x), a + (b - a) * p, 2e-6);
            EXPECT_NEAR(two_keys(Curve::smoothstep, a, b).value_at(x), a + (b - a) * smooth, 2e-6);
            EXPECT_NEAR(two_keys(Curve::ease, a, b).value_at(x), ease, 2e-6);
            // The ease is the scene's tween itself, to the bit.
            EXPECT_EQ(two_keys(Curve::ease, a, b).value_at(x),
                      (Tween{a, b, 1000.0f, 3000.0f}.value_at(x)));
        }
    }
}

TEST(KeyTrack, TheCurvesMeetTheNamedPointsOfTheirShapes) {
    // A quarter of the way: linear a quarter, smoothstep 0.15625; the middle: the ease a quarter
    // of the sum, the others half.
    EXPECT_EQ(two_keys(Curve::linear, 0.0f, 1.0f).value_at(1500.0f), 0.25f);
    EXPECT_EQ(two_keys(Curve::smoothstep, 0.0f, 1.0f).value_at(1500.0f), 0.15625f);
    EXPECT_EQ(two_keys(Curve::smoothstep, 0.0f, 1.0f).value_at(2000.0f), 0.5f);
    EXPECT_EQ(two_keys(Curve::linear, 0.0f, 1.0f).value_at(2000.0f), 0.5f);
    EXPECT_NEAR(two_keys(Curve::ease, 1.0f, 0.0f).value_at(2000.0f), 0.25f, 1e-7f);
}

TEST(KeyTrack, HoldsTheFirstValueBeforeAndTheLastFromItsTimeOn) {
    const KeyTrack track{TrackInput::time,
                         {{0.0f, 5.0f, Curve::linear},
                          {100.0f, 7.0f, Curve::smoothstep},
                          {200.0f, -1.0f, Curve::ease}}};
    const float infinity = std::numeric_limits<float>::infinity();
    EXPECT_EQ(track.value_at(-infinity), 5.0f);
    EXPECT_EQ(track.value_at(-0.5f), 5.0f);
    EXPECT_EQ(track.value_at(0.0f), 5.0f);
    EXPECT_EQ(track.value_at(50.0f), 6.0f);
    // Each key's value is met exactly at its time, whatever the curve into it.
    EXPECT_EQ(track.value_at(100.0f), 7.0f);
    EXPECT_EQ(track.value_at(200.0f), -1.0f);
    EXPECT_EQ(track.value_at(std::nextafter(200.0f, 0.0f)), -1.0f);
    EXPECT_EQ(track.value_at(1e9f), -1.0f);
    EXPECT_EQ(track.value_at(infinity), -1.0f);
    const KeyTrack single{TrackInput::time, {{500.0f, 0.75f, Curve::ease}}};
    for (const float x : {-1e9f, 0.0f, 500.0f, 1e9f}) EXPECT_EQ(single.value_at(x), 0.75f);
}

}  // namespace
}  // namespace brelvik::tavolune
