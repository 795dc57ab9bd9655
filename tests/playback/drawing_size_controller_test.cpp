// The drawing-size controller: late frames step down at once, a sustained margin steps up one rung,
// the gap between the two holds a size still, and the ladder's ends hold.
#include "playback/drawing_size_controller.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace brelvik {
namespace {

constexpr double sixty_hz = 1000.0 / 60.0;

struct FrameRun {
    double ms;
    int frames;
};

// Feeds the frames, each run's time repeated, and gives the size after the last one.
DrawingSize after(DrawingSizeController& controller, const std::vector<FrameRun>& runs) {
    for (const FrameRun& run : runs) {
        for (int i = 0; i < run.frames; ++i) controller.frame_drawn(run.ms);
    }
    return controller.size();
}

TEST(DrawingSizeController, StepsAsTheTableSays) {
    struct Row {
        const char* what;
        std::vector<FrameRun> runs;
        DrawingSize size;
    };
    const int margin = DrawingSizeController::frames_of_margin_to_step_up;
    const std::vector<Row> rows = {
        {"frames in time stay at the full size", {{10.0, 500}}, {1920, 1080}},
        {"one late frame is not the size's cost", {{500.0, 1}, {10.0, 50}}, {1920, 1080}},
        {"two late frames step down at once, to within 80% of the target", {{70.0, 2}}, {800, 450}},
        {"the faster of the two late frames sets the step", {{200.0, 1}, {40.0, 1}}, {960, 540}},
        // 70 ms at 1920 x 1080 and 20 ms at 800 x 450: 9.5 ms whatever the size, and 29 ns a pixel.
        {"a second step parts the time paid per frame from the time per pixel",
         {{70.0, 2}, {1.0, 1}, {20.0, 2}},
         {480, 270}},
        {"with little paid per frame, the second step is short",
         {{70.0, 2}, {1.0, 1}, {17.0, 2}},
         {640, 360}},
        {"a step up adds what the pixels above cost",
         {{70.0, 2}, {1.0, 1}, {20.0, 2}, {1.0, 1}, {5.0, margin}},
         {640, 360}},
        {"late frames apart are no step",
         {{40.0, 1}, {10.0, 1}, {40.0, 1}, {10.0, 1}},
         {1920, 1080}},
        {"the first frame at a new size is not counted",
         {{70.0, 2}, {1000.0, 1}, {10.0, 1}, {1000.0, 1}},
         {800, 450}},
        {"a sustained margin steps up one rung", {{70.0, 2}, {1.0, 1}, {5.0, margin}}, {960, 540}},
        {"one frame short of the margin is no step",
         {{70.0, 2}, {1.0, 1}, {5.0, margin - 1}},
         {800, 450}},
        {"a late frame starts the margin again",
         {{70.0, 2}, {1.0, 1}, {5.0, margin - 10}, {20.0, 1}, {5.0, margin - 10}},
         {800, 450}},
        {"without 30% to spare above, a size holds: no swing between two rungs",
         {{70.0, 2}, {1.0, 1}, {9.0, 2000}},
         {800, 450}},
        {"the smallest rung is the floor", {{900.0, 2}, {1.0, 1}, {900.0, 20}}, {480, 270}},
        {"the full size is the ceiling", {{70.0, 2}, {1.0, 1}, {0.1, 20 * margin}}, {1920, 1080}},
    };
    for (const Row& row : rows) {
        DrawingSizeController controller(sixty_hz);
        EXPECT_EQ(after(controller, row.runs), row.size) << row.what;
    }
}

TEST(DrawingSizeController, AimsAtTheDisplaysIntervalAndAtLeastThirtyFramesASecond) {
    EXPECT_DOUBLE_EQ(DrawingSizeController(sixty_hz).target_ms(), sixty_hz);
    EXPECT_DOUBLE_EQ(DrawingSizeController(1000.0 / 144.0).target_ms(), 1000.0 / 144.0);
    EXPECT_DOUBLE_EQ(DrawingSizeController(1000.0 / 24.0).target_ms(), 1000.0 / 30.0);
    EXPECT_DOUBLE_EQ(DrawingSizeController(0.0).target_ms(), 1000.0 / 30.0);
    // At 24 Hz, a frame of 35 ms is late; at 30 frames a second it would not be.
    DrawingSizeController slow_display(1000.0 / 24.0);
    EXPECT_NE(after(slow_display, {{35.0, 2}}), full_drawing_size);
}

TEST(DrawingSizeController, TheLadderIsSixteenByNineFromTheFrameDownToASixteenth) {
    EXPECT_EQ(drawing_size_ladder.front(), full_drawing_size);
    EXPECT_EQ(drawing_size_ladder.back(), (DrawingSize{480, 270}));
    for (std::size_t i = 0; i < drawing_size_ladder.size(); ++i) {
        const DrawingSize size = drawing_size_ladder[i];
        EXPECT_EQ(size.width * 9, size.height * 16) << size.width;
        if (i > 0) {
            EXPECT_LT(size.pixels(), drawing_size_ladder[i - 1].pixels());
        }
    }
}

}  // namespace
}  // namespace brelvik
