// The time axis as tables: zoom around a time and scroll within a scene's part, ticks in demo
// seconds or beats with room for their labels, and times snapped to the beat grid.
#include "preview/time_axis.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace brelvik::preview {
namespace {

using keys_file::BeatGrid;

// Views written with two numbers are a part that starts 12 s into the demo and lasts 18000 ms, as
// the "out beyond the whole" case shows; the balls' views give the part's start and length as
// third and fourth numbers.
TEST(TimeView, AZoomKeepsTheTimeUnderThePointerAndStaysWithinThePart) {
    const struct {
        const char* what;
        TimeView from;
        float factor;
        float around;
        TimeView to;
    } cases[] = {
        {"twice around the middle", {0, 18000}, 2.0f, 9000.0f, {4500, 13500}},
        {"twice around a quarter", {0, 18000}, 2.0f, 4500.0f, {2250, 11250}},
        {"out beyond the whole", {4500, 13500}, 0.25f, 9000.0f, {0, 18000}},
        {"out near the end, held inside", {12000, 18000}, 0.5f, 17000.0f, {6000, 18000}},
        {"no narrower than the shortest", {1000, 2000}, 100.0f, 1500.0f, {1375, 1625}},
        {"a pointer left of the view counts as its left end",
         {1000, 3000},
         2.0f,
         0.0f,
         {1000, 2000}},
        {"a factor that is no number changes nothing", {1000, 3000}, NAN, 2000.0f, {1000, 3000}},
        {"out near the end of the balls' 12 s, held inside",
         {8000, 12000, 0, 12000},
         0.5f,
         11000.0f,
         {4000, 12000, 0, 12000}},
        {"out beyond the balls' whole",
         {2000, 6000, 0, 12000},
         0.1f,
         4000.0f,
         {0, 12000, 0, 12000}},
    };
    // Held inside: {12000, 18000} halved out around 17000 becomes 12000 ms wide with the pointer
    // five sixths along, so 7000 to 19000, then shifted back within the part to 6000 to 18000.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Twice around the middle: the 18000 ms span halves to 9000 and 9000 keeps its place half
        // way along, so 9000 − 4500 = 4500 to 13500. The narrowest result shown is 250 ms, which
        // is why a factor of 100 on {1000, 2000} gives 1375 to 1625.
        const TimeView made = c.from.zoomed(c.factor, c.around);
        EXPECT_FLOAT_EQ(made.from_ms, c.to.from_ms);
        EXPECT_FLOAT_EQ(made.to_ms, c.to.to_ms);
        EXPECT_EQ(made.part_start_ms, c.from.part_start_ms) << "the part stays";
        EXPECT_EQ(made.part_ms, c.from.part_ms);
    }
}

TEST(TimeView, AScrollMovesTheStretchAsFarAsThePartGoes) {
    const struct {
        TimeView from;
        float by;
        TimeView to;
    } cases[] = {
        {{1000, 3000}, 500.0f, {1500, 3500}},
        {{1000, 3000}, -5000.0f, {0, 2000}},
        {{1000, 3000}, 50000.0f, {16000, 18000}},
        {{0, 18000}, 1000.0f, {0, 18000}},
        {{1000, 3000, 0, 12000}, 50000.0f, {10000, 12000, 0, 12000}},
    };
    // The span never changes, only its place: {1000, 3000} moved 50000 stops once its 2000 ms end
    // at the part's 18000, so 16000 to 18000, and a view of the whole part cannot move at all.
    for (const auto& c : cases) EXPECT_EQ(c.from.scrolled(c.by), c.to) << c.by;
}

TEST(TimeAxis, SecondsAreLabelledInDemoTimeWithRoomBetweenLabels) {
    const struct {
        const char* what;
        TimeView view;
        float width;
        std::string first_label;
        float step_ms;  // between labels
        int decimals;
    } cases[] = {
        {"the whole part, narrow", {0, 18000}, 400.0f, "15", 5000.0f, 0},
        {"the whole part, wide", {0, 18000}, 1750.0f, "12", 1000.0f, 0},
        {"a second", {3000, 4000}, 800.0f, "15.0", 100.0f, 1},
        {"a quarter second", {3000, 3250}, 800.0f, "15.00", 20.0f, 2},
        {"the balls' whole part, from the demo's 0",
         {0, 12000, 0, 12000},
         1150.0f,
         "0",
         1000.0f,
         0},
        {"a second of the balls", {3000, 4000, 0, 12000}, 800.0f, "3.0", 100.0f, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // With no beat grid the ticks are in seconds, and none of them is a bar.
        const std::vector<AxisTick> ticks = axis_ticks(c.view, c.width, std::nullopt);
        std::vector<const AxisTick*> labelled;
        for (const AxisTick& tick : ticks) {
            EXPECT_GE(tick.scene_ms, c.view.from_ms);
            EXPECT_LE(tick.scene_ms, c.view.to_ms);
            EXPECT_FALSE(tick.bar);
            if (!tick.label.empty()) labelled.push_back(&tick);
        }
        ASSERT_GE(labelled.size(), 2u);
        EXPECT_EQ(labelled.front()->label, c.first_label);
        const float step = labelled[1]->scene_ms - labelled[0]->scene_ms;
        EXPECT_NEAR(step, c.step_ms, 0.01f);
        // Narrow case: 5000 ms over 18000 ms at 400 px is 111 px, where a 1000 ms step would leave
        // only 22 px; wide, 1000 ms at 1750 px is 97 px.
        EXPECT_GE(step / c.view.span_ms() * c.width, 60.0f) << "room for each label";
        // Each label is its demo time, in seconds.
        for (const AxisTick* tick : labelled) {
            // Scene times are counted from the part's start, so scene 3000 of the default part
            // reads 15.0 and of the balls' part 3.0.
            EXPECT_NEAR(std::stod(tick->label), (tick->scene_ms + c.view.part_start_ms) / 1000.0f,
                        1e-3)
                << tick->label;
            const auto point = tick->label.find('.');
            // The decimals are the characters after the point, and none when there is no point.
            EXPECT_EQ(
                point == std::string::npos ? 0 : static_cast<int>(tick->label.size() - point - 1),
                c.decimals);
        }
    }
}

TEST(TimeAxis, BeatsDrawALineEachWhereTheyHaveRoomAndBarsAlways) {
    // 120 beats a minute from 12.25 s of the demo: a beat each 500 ms from 250 ms of the scene.
    const BeatGrid grid{120.0f, 12250.0f, 4};
    const struct {
        const char* what;
        TimeView view;
        float width;
        int line_stride;  // beats between lines
        int label_stride;
    } cases[] = {
        {"the whole part, wide: every beat, every other one labelled", {0, 18000}, 1750.0f, 1, 2},
        {"the whole part, narrow: every bar, labels far apart", {0, 18000}, 100.0f, 4, 32},
        {"two seconds: every beat, every beat labelled", {2000, 4000}, 800.0f, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<AxisTick> ticks = axis_ticks(c.view, c.width, grid);
        ASSERT_GE(ticks.size(), 2u);
        for (std::size_t i = 0; i < ticks.size(); ++i) {
            // beat_at takes demo time, so the default part's 12000 ms start is added back to the
            // scene time.
            const double beat = grid.beat_at(ticks[i].scene_ms + 12000.0);
            EXPECT_NEAR(beat, std::round(beat), 1e-4) << "on a beat";
            const auto number = std::llround(beat);
            // Lines fall only on multiples of the stride. Narrow case: a beat at 100 px for 18000
            // ms is under 3 px, so only bars get lines, 11 px apart, and a 32-beat label stride
            // spaces labels 89 px.
            EXPECT_EQ(number % c.line_stride, 0);
            // A bar is a beat whose number is a multiple of 4, whether or not the stride leaves
            // room for other lines.
            EXPECT_EQ(ticks[i].bar, number % 4 == 0);
            EXPECT_EQ(ticks[i].label,
                      number % c.label_stride == 0 ? std::to_string(number) : std::string());
            if (i > 0) {
                EXPECT_NEAR(ticks[i].scene_ms - ticks[i - 1].scene_ms, 500.0f * c.line_stride,
                            0.01f);
            }
        }
        // The first tick comes no later than one line stride after the view's start, so no line is
        // missing at the left edge.
        EXPECT_LT(ticks.front().scene_ms - c.view.from_ms, 500.0f * c.line_stride + 0.01f);
    }
}

TEST(TimeAxis, ATimeSnapsToTheNearestBeatOrFractionAndShowsInTheAxissUnits) {
    const BeatGrid grid{120.0f, 12250.0f, 4};
    const struct {
        float scene_ms;
        int division;
        float snapped;
    } cases[] = {
        {260.0f, 1, 250.0f}, {490.0f, 1, 250.0f}, {510.0f, 1, 750.0f},     {510.0f, 2, 500.0f},
        {620.0f, 4, 625.0f}, {0.0f, 1, -250.0f},  {17990.0f, 8, 18000.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(snapped_scene_ms(c.scene_ms, grid, c.division), c.snapped)
            << c.scene_ms << " to 1/" << c.division;
    // Without a grid the units are demo seconds: 3000 + 12000 ms is 15. With the grid they are
    // beats: scene 750 is demo 12750, 500 ms after beat 0, so beat 1.
    EXPECT_DOUBLE_EQ(axis_units_of(3000.0f, std::nullopt), 15.0);
    EXPECT_DOUBLE_EQ(axis_units_of(750.0f, grid), 1.0);
    // Each conversion undoes the other, in both unit systems.
    for (const float ms : {0.0f, 1234.0f, 17999.0f}) {
        EXPECT_NEAR(scene_ms_of_axis_units(axis_units_of(ms, std::nullopt), std::nullopt), ms,
                    1e-3);
        EXPECT_NEAR(scene_ms_of_axis_units(axis_units_of(ms, grid), grid), ms, 1e-3);
    }
}

}  // namespace
}  // namespace brelvik::preview
