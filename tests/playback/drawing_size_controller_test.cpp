// The drawing-size controller: late frames step down at once, a sustained margin steps up one rung,
// the gap between the two holds a size still, and the ladder's ends hold.
#include "playback/drawing_size_controller.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace brelvik {
namespace {

constexpr double sixty_hz = 1000.0 / 60.0;

// How a run's frames are told: each one's drawing time, or the time between presentations on a
// display that paces them; or the display changed (a resize, fullscreen and back) before them.
enum class Feed { drawn, presented, display_change };

struct FrameRun {
    double ms;
    int frames;
    Feed feed = Feed::drawn;
};

// A change of the display, then nothing more.
constexpr FrameRun display_change{0.0, 0, Feed::display_change};

// Feeds the frames, each run's time repeated, and gives the size after the last one.
DrawingSize after(DrawingSizeController& controller, const std::vector<FrameRun>& runs) {
    for (const FrameRun& run : runs) {
        if (run.feed == Feed::display_change) controller.display_changed();
        for (int i = 0; i < run.frames; ++i) {
            if (run.feed == Feed::presented) {
                controller.frame_presented(run.ms);
            } else {
                controller.frame_drawn(run.ms);
            }
        }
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
    // Paced runs: two missed blanks (from the full size, a step to 1120 x 630), and frames in time.
    const FrameRun missed = {33.3, 2, Feed::presented};
    const auto in_time = [](int frames) { return FrameRun{sixty_hz, frames, Feed::presented}; };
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
        // 960 x 540 would take 8.3 ms and what its pixels add, 11.95 ms: above 70% of the target.
        {"a step up needs 70% of the target to spare, not 75%",
         {{70.0, 2}, {1.0, 1}, {8.3, 90}},
         {800, 450}},
        {"89 frames of margin are no step", {{70.0, 2}, {1.0, 1}, {5.0, 89}}, {800, 450}},
        {"90 frames of margin are", {{70.0, 2}, {1.0, 1}, {5.0, 90}}, {960, 540}},
        // A stall (a page fault, a busy machine) is one late frame, however long.
        {"a stall of two seconds is no step", {{10.0, 60}, {2000.0, 1}, {10.0, 60}}, {1920, 1080}},
        {"a stall at a smaller size is no further step",
         {{70.0, 2}, {1.0, 1}, {2000.0, 1}, {9.0, 60}},
         {800, 450}},
        // The same rules for frames known only by the display's pace: a time of one interval, as a
        // clock reads it (exact, or rounded to 0.1 ms or 1 ms), is a frame in time.
        {"a paced clock's intervals are frames in time",
         {{sixty_hz, 60 * 60, Feed::presented}},
         {1920, 1080}},
        {"a paced clock rounded to 0.1 ms", {{16.7, 60 * 60, Feed::presented}}, {1920, 1080}},
        {"a paced clock rounded to 1 ms",
         {{17.0, 1200, Feed::presented}, {16.0, 600, Feed::presented}},
         {1920, 1080}},
        // Two frames that missed a blank cost at least 33.3 ms: 1120 x 630 is the largest within
        // 80% of the target at that cost per pixel.
        {"two missed blanks by a paced clock step down",
         {{33.3, 2, Feed::presented}},
         {1120, 630}},
        {"two missed blanks by a clock rounded to 1 ms",
         {{33.0, 1, Feed::presented}, {34.0, 1, Feed::presented}},
         {1120, 630}},
        {"a paced stall of two seconds is no step",
         {{sixty_hz, 60, Feed::presented}, {2000.0, 1, Feed::presented},
          {sixty_hz, 60, Feed::presented}},
         {1920, 1080}},
        // From 1120 x 630 (after the uncounted first frame there), each try of 1280 x 720 is judged
        // on its first 120 frames: here the first one at the new size is not counted, then 117 are
        // in time, and two miss their blank, the second of them the 120th since the try.
        {"a try up after 180 frames in time", {missed, in_time(1 + 180)}, {1280, 720}},
        {"a try that misses its 120th frame goes back to the rung it left",
         {missed, in_time(1 + 180), in_time(1 + 117), missed},
         {1120, 630}},
        {"after a failed try, 359 frames in time are no new try",
         {missed, in_time(1 + 180), in_time(1 + 117), missed, in_time(1 + 359)},
         {1120, 630}},
        {"after a failed try, the next one waits 360 frames",
         {missed, in_time(1 + 180), in_time(1 + 117), missed, in_time(1 + 360)},
         {1280, 720}},
        {"a change of the display starts the count to a try again",
         {missed, in_time(1 + 170), display_change, in_time(40)},
         {1120, 630}},
        {"after a change, 180 counted frames in time try up",
         {missed, in_time(1 + 170), display_change,
          in_time(DrawingSizeController::frames_after_a_display_change + 180)},
         {1280, 720}},
        // A resize or a fullscreen toggle: its slow frames are not the size's cost.
        {"the frames after a change of the display are not counted",
         {display_change, {40.0, 30}, {10.0, 1}},
         {1920, 1080}},
        {"the 31st frame after a change is counted: one late frame is still no step",
         {display_change, {40.0, 31}},
         {1920, 1080}},
        {"two late frames after the uncounted ones step down",
         {display_change, {40.0, 32}},
         {960, 540}},
        {"a change forgets a late frame before it",
         {{40.0, 1}, display_change, {10.0, 30}, {40.0, 1}},
         {1920, 1080}},
        {"a fullscreen toggle and back at a smaller size leave it there",
         {{70.0, 2}, {1.0, 1}, display_change, {40.0, 5}, {9.0, 25}, display_change, {40.0, 5},
          {9.0, 100}},
         {800, 450}},
    };
    for (const Row& row : rows) {
        DrawingSizeController controller(sixty_hz);
        EXPECT_EQ(after(controller, row.runs), row.size) << row.what;
    }
}

// A scene whose drawing costs a fixed part and a part per pixel, shown on a display that presents a
// frame at the first vertical blank after its drawing is done, as a present with vsync does and as
// animation-frame timestamps report: the controller sees only the time between presentations,
// read from a clock of the given resolution.
class PacedDisplay {
public:
    PacedDisplay(double fixed_ms, double full_size_ms, double resolution_ms)
        : fixed_ms_(fixed_ms),
          pixel_ms_((full_size_ms - fixed_ms) / static_cast<double>(full_drawing_size.pixels())),
          resolution_ms_(resolution_ms) {}

    // Presents one frame of the controller's size, drawn for extra_ms more than it costs (a
    // hiccup), and tells the controller; the size it presented.
    DrawingSize present(DrawingSizeController& controller, double extra_ms = 0.0) {
        const DrawingSize size = controller.size();
        const double cost = fixed_ms_ + pixel_ms_ * static_cast<double>(size.pixels()) + extra_ms;
        const double intervals = std::max(1.0, std::ceil(cost / sixty_hz - 1e-9));
        const double previous = read(now_);
        now_ += intervals * sixty_hz;
        controller.frame_presented(read(now_) - previous);
        return size;
    }

private:
    double read(double ms) const {
        return resolution_ms_ > 0.0 ? std::round(ms / resolution_ms_) * resolution_ms_ : ms;
    }

    double fixed_ms_;
    double pixel_ms_;
    double resolution_ms_;
    double now_ = 1000.0;
};

TEST(DrawingSizeController, UnderADisplayPacedClockItHoldsWhatFitsAndClimbsBack) {
    for (const double resolution : {0.0, 0.1, 1.0}) {
        SCOPED_TRACE("clock resolution " + std::to_string(resolution) + " ms");
        {
            // Every frame measures one interval or a rounding of it: that is no late frame.
            DrawingSizeController controller(sixty_hz);
            PacedDisplay display(1.0, 4.0, resolution);
            for (int i = 0; i < 60 * 60; ++i) {
                ASSERT_EQ(display.present(controller), full_drawing_size) << "frame " << i;
            }
        }
        {
            // Two frames that missed their blank (a hiccup) step down; the drawing leaves margin,
            // and the size climbs back to the full one.
            DrawingSizeController controller(sixty_hz);
            PacedDisplay display(1.0, 4.0, resolution);
            display.present(controller, 30.0);
            display.present(controller, 30.0);
            EXPECT_NE(controller.size(), full_drawing_size);
            for (int i = 0; i < 60 * 30; ++i) display.present(controller);
            EXPECT_EQ(controller.size(), full_drawing_size);
        }
        {
            // A stall of two seconds is one late frame: no step.
            DrawingSizeController controller(sixty_hz);
            PacedDisplay display(1.0, 4.0, resolution);
            for (int i = 0; i < 60; ++i) display.present(controller);
            display.present(controller, 2000.0);
            for (int i = 0; i < 60; ++i) {
                ASSERT_EQ(display.present(controller), full_drawing_size) << "frame " << i;
            }
        }
        {
            // The full size costs 40 ms and 1280 x 720 about 18.6: the largest that fits is
            // 1120 x 630. Over a minute the size holds there, trying the rung above less and less
            // often, and misses few frames.
            DrawingSizeController controller(sixty_hz);
            PacedDisplay display(1.0, 40.0, resolution);
            for (int i = 0; i < 60 * 60; ++i) display.present(controller);
            int fitting = 0;
            int below = 0;
            int above = 0;
            for (int i = 0; i < 60 * 60; ++i) {
                const DrawingSize size = display.present(controller);
                if (size == DrawingSize{1120, 630}) ++fitting;
                if (size.pixels() < DrawingSize{1120, 630}.pixels()) ++below;
                if (size.pixels() > DrawingSize{1120, 630}.pixels()) ++above;
            }
            EXPECT_GE(fitting, 60 * 60 * 95 / 100);
            EXPECT_EQ(below, 0);
            // A try every three seconds would spend about 60 frames a minute above; each failed
            // try doubles the wait.
            EXPECT_LE(above, 12);
        }
    }
}

TEST(DrawingSizeController, AChangeOfTheDisplayDoesNotLeaveItSmall) {
    // At 640 x 360, 12 ms a frame; F and F again, each with slow frames around the change.
    DrawingSizeController controller(sixty_hz);
    after(controller, {{70.0, 2}, {1.0, 1}, {20.0, 2}, {1.0, 1}, {5.0, 90}});
    ASSERT_EQ(controller.size(), (DrawingSize{640, 360}));
    for (int toggle = 0; toggle < 2; ++toggle) {
        controller.display_changed();
        after(controller, {{40.0, 5}, {12.0, 30}});
    }
    EXPECT_EQ(controller.size(), (DrawingSize{640, 360}));
    // What it had learned of the cost is gone: with margin it climbs as from a new start.
    after(controller, {{1.0, 2 * 90 + 2}});
    EXPECT_EQ(controller.size(), (DrawingSize{960, 540}));
}

TEST(DrawingSizeController, AChangeOfTheDisplayForgetsTheCostItHadParted) {
    // Two steps parted 9.5 ms a frame from 29 ns a pixel, at 480 x 270. With that part, 8.5 ms
    // would leave 640 x 360 within 70% of the target (11.4 ms); taken as all per pixel after a
    // change of the window, it would not (15.1 ms).
    DrawingSizeController kept(sixty_hz);
    after(kept, {{70.0, 2}, {1.0, 1}, {20.0, 2}, {1.0, 1}, {8.5, 90}});
    EXPECT_EQ(kept.size(), (DrawingSize{640, 360}));
    DrawingSizeController changed(sixty_hz);
    after(changed, {{70.0, 2}, {1.0, 1}, {20.0, 2}});
    changed.display_changed();
    after(changed, {{8.5, 30 + 200}});
    EXPECT_EQ(changed.size(), (DrawingSize{480, 270}));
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
