// The keys overlay's layout: rows and axis in the window, curves as the scene evaluates them, the
// mix's keys in every half-cycle where they apply, and drags turned into key times.
#include "preview/keys_plot.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

namespace brelvik::preview {
namespace {

using tavolune::Curve;
using tavolune::FractalsKeys;
using tavolune::Key;
using tavolune::TrackInput;

// Index of the mix track in the built-in keys: the tests read this track at h rather than at the
// scene time, and draw its keys once in every half-cycle where h meets them.
constexpr std::size_t mix = 4;
// Taken from the built-in keys, so each per-track loop covers every track they hold.
const std::size_t track_count = FractalsKeys::built_in().tracks.size();

// h as the scene's shader defines it, written out apart from the code under test.
float h_at(float scene_ms) {
    // Floored modulo keeps within in [0, 6000) even for negative times, where std::fmod would keep
    // the sign.
    const float within = scene_ms - 6000.0f * std::floor(scene_ms / 6000.0f);
    // h falls from 2500 at a cycle's start to -500 at its middle, then rises back to 2500; e.g.
    // scene 8000 gives within 2000 and h 500.
    return std::fabs(within - 3000.0f) - 500.0f;
}

// Distance from p to the segment a-b: project p onto the line through a and b, clamp the
// projection to the segment, and measure to that point.
float distance(const PlotPoint& p, const PlotPoint& a, const PlotPoint& b) {
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    // along is the fraction of a-b at the foot of the perpendicular; clamping it to 0..1 measures
    // from the nearer end when the foot falls outside the segment.
    const float along =
        std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(p.x - a.x - along * dx, p.y - a.y - along * dy);
}

// A copy of the built-in keys with only the mix track's keys replaced, so each case varies nothing
// but the key under test.
FractalsKeys with_mix_keys(std::vector<Key> keys) {
    FractalsKeys made = FractalsKeys::built_in();
    made.tracks[mix].keys = std::move(keys);
    return made;
}

// Three 16:9 sizes at different scales; at each one the controls strip sits inside the panel, the
// rows stack under it with no gaps, and the axis follows the last row.
TEST(KeysPlot, RowsAndAxisStackAtTheBottomOfTheWindowAndSpanTheFractalsPart) {
    for (const auto& [width, height] :
         {std::pair{960.0f, 540.0f}, std::pair{1920.0f, 1080.0f}, std::pair{640.0f, 360.0f}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        const KeysPlot plot(width, height, FractalsKeys::built_in());
        const PlotArea panel = plot.panel();
        EXPECT_FLOAT_EQ(panel.y + panel.height, height) << "at the bottom";
        EXPECT_FLOAT_EQ(panel.width, width);
        EXPECT_LE(panel.height, height * 0.75f) << "the picture stays seen above it";
        EXPECT_GE(plot.controls().y, panel.y);
        float below = plot.controls().y + plot.controls().height;
        // Each row starts exactly where the one above it ends, and shares the axis's x and width,
        // so a curve's columns line up with the axis's times.
        for (std::size_t t = 0; t < track_count; ++t) {
            EXPECT_FLOAT_EQ(plot.row(t).y, below) << t;
            EXPECT_FLOAT_EQ(plot.row(t).x, plot.axis().x) << t;
            EXPECT_FLOAT_EQ(plot.row(t).width, plot.axis().width) << t;
            EXPECT_LT(plot.label(t).x + plot.label(t).width, plot.row(t).x) << t;
            below = plot.row(t).y + plot.row(t).height;
        }
        EXPECT_FLOAT_EQ(plot.axis().y, below);
        EXPECT_LE(plot.axis().y + plot.axis().height, height);
        EXPECT_LE(plot.axis().x + plot.axis().width, width);
        EXPECT_FLOAT_EQ(plot.x_of(0.0f), plot.axis().x);
        // 18000 ms, the end of the fractals part, maps to the axis's right edge.
        EXPECT_FLOAT_EQ(plot.x_of(18000.0f), plot.axis().x + plot.axis().width);
    }
}

TEST(KeysPlot, AColumnGivesTheWholeSceneMillisecondUnderItWithinTheFractalsPart) {
    const KeysPlot plot(960.0f, 540.0f, FractalsKeys::built_in());
    const float per_pixel = 18000.0f / plot.axis().width;
    // A round trip through a column must land on a whole millisecond within half a millisecond of
    // the time it started from.
    for (const float ms : {0.0f, 1.0f, 3000.0f, 8999.0f, 9000.0f, 17999.0f}) {
        const float back = plot.scene_ms_at(plot.x_of(ms));
        EXPECT_EQ(back, std::round(back)) << ms;
        EXPECT_NEAR(back, ms, 0.5f) << ms;
    }
    // One pixel to the right advances the time by one pixel's worth of milliseconds.
    EXPECT_NEAR(plot.scene_ms_at(plot.x_of(4000.0f) + 1.0f), 4000.0f + per_pixel, 0.5f);
    // Columns left of the axis clamp to 0, and the right edge reads 17999 rather than 18000.
    EXPECT_EQ(plot.scene_ms_at(plot.axis().x - 50.0f), 0.0f);
    EXPECT_EQ(plot.scene_ms_at(plot.axis().x + plot.axis().width), 17999.0f)
        << "the last millisecond the demo shows";
}

TEST(KeysPlot, EachCurveIsSampledAsTheSceneEvaluatesIt) {
    const FractalsKeys& keys = FractalsKeys::built_in();
    const KeysPlot plot(960.0f, 540.0f, keys);
    const std::vector<float>& times = plot.sample_times();
    // At least about one sample per axis column.
    ASSERT_GE(times.size(), static_cast<std::size_t>(plot.axis().width) - 1);
    EXPECT_EQ(times.front(), 0.0f);
    EXPECT_EQ(times.back(), 18000.0f);
    for (std::size_t t = 0; t < track_count; ++t) ASSERT_EQ(plot.samples(t).size(), times.size());
    for (std::size_t i = 0; i < times.size(); ++i) {
        const float ms = times[i];
        for (std::size_t t = 0; t < mix; ++t)
            ASSERT_EQ(plot.samples(t)[i], keys.tracks[t].value_at(ms)) << t << " at " << ms;
        // The mix is looked up at h(ms), not at ms itself.
        ASSERT_EQ(plot.samples(mix)[i], keys.tracks[mix].value_at(h_at(ms))) << "mix at " << ms;
    }
    // The keys file's values where they are plain to see: juliaX starts at 2, the mix is 1 at the
    // turn of h (-500, before its first key) and 0 at the start of a cycle (h 2500).
    EXPECT_EQ(plot.samples(0).front(), 2.0f);
    EXPECT_EQ(plot.samples(mix).front(), 0.0f);
    // The sample time closest to 9000: within 3000 of the second cycle, where h is -500.
    const auto middle = std::min_element(times.begin(), times.end(),
                                         [](float a, float b) {
                                             return std::fabs(a - 9000.0f) < std::fabs(b - 9000.0f);
                                         }) -
                        times.begin();
    EXPECT_EQ(plot.samples(mix)[static_cast<std::size_t>(middle)], 1.0f);
}

TEST(KeysPlot, TheLineDrawnPassesWithinAQuarterPixelOfEverySample) {
    // Checked at two widths, so the tolerance holds in pixels at either scale.
    for (const float width : {960.0f, 1920.0f}) {
        const KeysPlot plot(width, width * 9.0f / 16.0f, FractalsKeys::built_in());
        const std::vector<float>& times = plot.sample_times();
        for (std::size_t t = 0; t < track_count; ++t) {
            SCOPED_TRACE(std::to_string(t) + " at " + std::to_string(width));
            const std::vector<PlotPoint>& line = plot.line(t);
            ASSERT_GE(line.size(), 2u);
            EXPECT_FLOAT_EQ(line.front().x, plot.x_of(0.0f));
            EXPECT_FLOAT_EQ(line.back().x, plot.x_of(18000.0f));
            std::size_t segment = 0;
            // segment only moves forward, because sample times and line points both rise in x.
            for (std::size_t i = 0; i < times.size(); ++i) {
                const PlotPoint sample{plot.x_of(times[i]), plot.y_of(t, plot.samples(t)[i])};
                while (segment + 2 < line.size() && line[segment + 1].x < sample.x) ++segment;
                // The nearest of the segments about the sample's column, as the eye measures.
                float nearest = 1e9f;
                // Checks the segment under the sample's column and one on each side, clamped to
                // the last segment index line.size() - 2, since a sample at a vertex may sit on
                // either side of it.
                for (std::size_t k = segment > 0 ? segment - 1 : 0;
                     k <= std::min(segment + 1, line.size() - 2); ++k) {
                    nearest = std::min(nearest, distance(sample, line[k], line[k + 1]));
                }
                ASSERT_LE(nearest, line_tolerance + 1e-3f) << times[i];
            }
        }
        // Track 2 is constant, so its two end points reproduce it exactly.
        EXPECT_EQ(plot.line(2).size(), 2u) << "a flat track is one segment";
        EXPECT_LT(plot.line(0).size(), times.size() / 10) << "few points for a software rasteriser";
    }
}

TEST(KeysPlot, ARowSpansItsCurveAndKeysOrKeepsTheSpanGiven) {
    const FractalsKeys& keys = FractalsKeys::built_in();
    const KeysPlot plot(960.0f, 540.0f, keys);
    for (std::size_t t = 0; t < track_count; ++t) {
        const PlotArea row = plot.row(t);
        for (const float value : plot.samples(t)) {
            const float y = plot.y_of(t, value);
            // Strictly inside: even a curve's extreme values leave a margin to the row's edges.
            EXPECT_GT(y, row.y) << t;
            EXPECT_LT(y, row.y + row.height) << t;
        }
        EXPECT_LT(plot.y_of(t, plot.span(t).high), plot.y_of(t, plot.span(t).low)) << "up is more";
    }
    // A flat track still has a span to draw in.
    EXPECT_LT(plot.span(2).low, 0.0f);
    EXPECT_GT(plot.span(2).high, 0.0f);
    const std::vector<ValueSpan> fixed(track_count, ValueSpan{-10.0f, 10.0f});
    // Spans passed in replace the computed ones and come back unchanged.
    const KeysPlot kept(960.0f, 540.0f, keys, fixed);
    EXPECT_EQ(kept.spans(), fixed);
    // A value read from a row is the one drawn there, to three decimals.
    for (const float value : {-9.5f, -2.0f, 0.186f, 7.25f}) {
        EXPECT_NEAR(kept.value_at_y(0, kept.y_of(0, value)), value, 0.0006f) << value;
        // A y 0.37 px away from any drawn value still reads as a value rounded to thousandths.
        const float read = kept.value_at_y(0, kept.y_of(0, value) + 0.37f);
        EXPECT_FLOAT_EQ(read * 1000.0f, std::round(read * 1000.0f)) << value;
    }
}

TEST(KeysPlot, AKeyOnTheSceneTimeIsDrawnOnceAtItsTimeAndValue) {
    const FractalsKeys& keys = FractalsKeys::built_in();
    const KeysPlot plot(960.0f, 540.0f, keys);
    const std::vector<KeyMark> marks = plot.marks(0);
    ASSERT_EQ(marks.size(), keys.tracks[0].keys.size());
    for (std::size_t i = 0; i < marks.size(); ++i) {
        EXPECT_EQ(marks[i].index, i);
        EXPECT_EQ(marks[i].scene_ms, keys.tracks[0].keys[i].time);
        EXPECT_FLOAT_EQ(marks[i].x, plot.x_of(keys.tracks[0].keys[i].time));
        EXPECT_FLOAT_EQ(marks[i].y, plot.y_of(0, keys.tracks[0].keys[i].value));
    }
    FractalsKeys outside = keys;
    // One key before 0 and one after 18000: both lie off the axis, so neither gets a mark.
    outside.tracks[0].keys = {{-100.0f, 1.0f, Curve::hold}, {18001.0f, 0.0f, Curve::hold}};
    EXPECT_TRUE(KeysPlot(960.0f, 540.0f, outside).marks(0).empty()) << "off the axis";
}

TEST(KeysPlot, AMixKeyIsDrawnWhereverHPassesItsTime) {
    struct Row {
        float time;
        std::vector<float> scene_ms;
    };
    // A key at h 0 is met where |within - 3000| = 500, that is at within 2500 and 3500 of the
    // cycles starting at 0, 6000 and 12000.
    const Row rows[] = {
        {0.0f, {2500, 3500, 8500, 9500, 14500, 15500}},
        {2000.0f, {500, 5500, 6500, 11500, 12500, 17500}},
        {-500.0f, {3000, 9000, 15000}},      // the turn of h: once a cycle
        {2500.0f, {0, 6000, 12000, 18000}},  // a cycle's edge: once where two cycles meet
        {2500.5f, {}},                       // h never goes there
        {-501.0f, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.time);
        const FractalsKeys keys = with_mix_keys({{row.time, 0.25f, Curve::hold}});
        const KeysPlot plot(960.0f, 540.0f, keys);
        // A multiset, so a time drawn twice, such as 6000 where two cycles meet, fails the
        // comparison.
        std::multiset<float> drawn;
        for (const KeyMark& mark : plot.marks(mix)) {
            drawn.insert(mark.scene_ms);
            // Exact equality holds because every expected time gives h exactly in float.
            EXPECT_EQ(h_at(mark.scene_ms), row.time) << "the key applies where it is drawn";
            EXPECT_FLOAT_EQ(mark.x, plot.x_of(mark.scene_ms));
            EXPECT_FLOAT_EQ(mark.y, plot.y_of(mix, 0.25f));
            // The 6 seconds it is drawn in: where two meet, either.
            EXPECT_EQ(std::fmod(mark.cycle_start_ms, 6000.0f), 0.0f) << mark.scene_ms;
            EXPECT_GE(mark.scene_ms - mark.cycle_start_ms, 0.0f) << mark.scene_ms;
            EXPECT_LE(mark.scene_ms - mark.cycle_start_ms, 6000.0f) << mark.scene_ms;
        }
        EXPECT_EQ(drawn, std::multiset<float>(row.scene_ms.begin(), row.scene_ms.end()));
    }
}

TEST(KeysPlot, APointerNearAKeyFindsItsNearestMark) {
    const KeysPlot plot(960.0f, 540.0f, FractalsKeys::built_in());
    const std::vector<KeyMark> marks = plot.marks(mix);
    ASSERT_FALSE(marks.empty());
    const KeyMark& third = marks[2];
    // The offset (3, -2) is about 3.6 px from the mark, inside the 6 px radius.
    const auto found = plot.mark_near(mix, third.x + 3.0f, third.y - 2.0f, 6.0f);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->index, third.index);
    EXPECT_EQ(found->scene_ms, third.scene_ms);
    EXPECT_FALSE(plot.mark_near(mix, third.x + 5.0f, third.y + 5.0f, 6.0f)) << "7.1 px away";
    // Only the given track's marks are searched, so the same point finds nothing in track 0.
    EXPECT_FALSE(plot.mark_near(0, third.x, third.y, 6.0f)) << "another row's keys";
}

TEST(KeysPlot, ADraggedKeyTakesTheTimeUnderThePointerBetweenItsNeighbours) {
    const FractalsKeys& keys = FractalsKeys::built_in();
    const KeysPlot plot(960.0f, 540.0f, keys);
    // juliaXunit's keys at 0, 2500, 3000, 5500, 6000, 8500; key 1 dragged.
    const KeyMark second = plot.marks(0)[1];
    struct Row {
        float to_ms;
        float time;
    };
    // Key 1's neighbours at 0 and 3000 bound it to 1..2999: a pointer at or past 3000 stops at
    // 2999, and one at 0 stops at 1.
    const Row rows[] = {
        {2000.0f, 2000.0f}, {2999.0f, 2999.0f}, {3000.0f, 2999.0f},
        {4000.0f, 2999.0f}, {0.0f, 1.0f},       {1.0f, 1.0f},
    };
    for (const Row& row : rows) {
        const float time = plot.key_time_at(second, plot.x_of(row.to_ms));
        EXPECT_NEAR(time, row.time, 0.5f) << row.to_ms;
        EXPECT_EQ(time, std::round(time)) << row.to_ms;
    }
    // The last key stays on the axis; the first key never passes the second.
    const KeyMark last = plot.marks(0).back();
    // The last key has no right neighbour, so it clamps to 18000 at the axis's end; the first key
    // clamps to 0.
    EXPECT_EQ(plot.key_time_at(last, plot.axis().x + plot.axis().width + 80.0f), 18000.0f);
    EXPECT_EQ(plot.key_time_at(plot.marks(0)[0], plot.axis().x - 80.0f), 0.0f);
    // Neighbours a millisecond apart leave the key where it is.
    FractalsKeys tight = keys;
    tight.tracks[0].keys = {
        {100.0f, 0.0f, Curve::ease}, {101.0f, 1.0f, Curve::ease}, {102.0f, 2.0f, Curve::ease}};
    const KeysPlot tight_plot(960.0f, 540.0f, tight);
    // With neighbours at 100 and 102, the open range holds only 101, wherever the pointer goes.
    EXPECT_EQ(tight_plot.key_time_at(tight_plot.marks(0)[1], tight_plot.x_of(5000.0f)), 101.0f);
}

TEST(KeysPlot, ADraggedMixKeyTakesHUnderThePointerWithinItsCycle) {
    // Keys at h 0 and 2000: key 0 is drawn at 2500 and 3500 of each cycle.
    const KeysPlot plot(960.0f, 540.0f, FractalsKeys::built_in());
    // Keeps key 0's two marks in the cycle starting at 6000: 8500 on the falling half and 9500 on
    // the rising half.
    std::vector<KeyMark> marks;
    for (const KeyMark& mark : plot.marks(mix)) {
        if (mark.index == 0 && mark.cycle_start_ms == 6000.0f) marks.push_back(mark);
    }
    ASSERT_EQ(marks.size(), 2u);
    struct Row {
        float to_ms;
        float h;
    };
    // For example, 9700 gives within 3700 and h = 700 - 500 = 200, and 6000 gives h 2500, past the
    // neighbour at 2000, so the key stops at 1999; at 5000 the pointer is held to the cycle's edge
    // at 6000, which also gives 1999.
    const Row rows[] = {
        {8000.0f, 500.0f},                       // falling half: later is lower
        {9000.0f, -500.0f},                      // the turn
        {9700.0f, 200.0f},                       // rising half
        {7000.0f, 1500.0f}, {6000.0f, 1999.0f},  // below its neighbour at 2000
        {5000.0f, 1999.0f},  // the pointer in another cycle: the edge of the mark's own
    };
    // Both marks give the same h for a given pointer, because h is read from the pointer's column
    // whichever half the mark lies on.
    for (const KeyMark& mark : marks) {
        for (const Row& row : rows) {
            EXPECT_NEAR(plot.key_time_at(mark, plot.x_of(row.to_ms)), row.h, 0.5f)
                << "mark at " << mark.scene_ms << " to " << row.to_ms;
        }
    }
}

}  // namespace
}  // namespace brelvik::preview
