// The frame cost source on a real llvmpipe context: it tells the controller what the drawing
// costs, not how long the present waits after it.
#include "playback/frame_cost_source.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "demo_scenes.hpp"
#include "gl/player_functions.hpp"
#include "gl_toolkit/render_target.hpp"
#include "support/gl_context.hpp"
#include "timeline.hpp"

namespace brelvik {
namespace {

using namespace std::chrono_literals;
using Clock = FrameCostSource::Clock;
using Means = FrameCostSource::Means;

constexpr double sixty_hz = 1000.0 / 60.0;

class FrameCostSourceTest : public testing::GlTest {
protected:
    void SetUp() override { testing::use_prepared_drawing(); }
};

bool on_llvmpipe() {
    const auto* renderer = reinterpret_cast<const char*>(gl::player_api.glGetString(GL_RENDERER));
    return renderer != nullptr && std::strstr(renderer, "llvmpipe") != nullptr;
}

TEST_F(FrameCostSourceTest, OnLlvmpipeItTakesTheFenceNotTheTimer) {
    if (!on_llvmpipe()) GTEST_SKIP() << "not llvmpipe";
    EXPECT_EQ(FrameCostSource::best_means(), Means::fence);
}

// Frames on the real clock, each a drawing and then a present stand-in that waits: a present
// with vsync, or a busy compositor. What the drawing costs decides the size; the wait does not.
TEST_F(FrameCostSourceTest, TheDrawingsCostSetsTheSizeNotAWaitAfterIt) {
    const DemoScenes scenes =
        build_demo_scenes(tavolune::ShaderFolder(std::filesystem::path(BRELVIK_SOURCE_DIR) /
                                                 "src/tavolune/shaders"));
    gl_toolkit::RenderTarget small(64, 36, 0);
    gl_toolkit::RenderTarget whole(frame_width, frame_height, gl_toolkit::largest_sample_count());
    struct Case {
        const char* what;
        double interval_ms;  // the display's
        bool scene;  // the fractals at the controller's size, else a clear of a small target
        std::chrono::milliseconds present_wait;
        int frames;
        bool full_size;
    };
    // llvmpipe draws the fractals at 1920 x 1080 in 15 to 50 ms, drawn twelve times far beyond
    // 16.7; it only starts to when the drawing is flushed, so a time up to the draw's return would
    // read almost nothing. The cheap drawing's display is a slow one: with every processor busy
    // (the whole test suite at once), a clear and its fence were seen to take more than 16.7 ms
    // twice in a row, and that is not what is asked here.
    const Case cases[] = {
        {"a cheap drawing and a present that waits two whole intervals", 100.0, false, 200ms, 10,
         true},
        {"a drawing that costs more than an interval, a present that does not wait", sixty_hz,
         true, 0ms, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DrawingSizeController sizes(c.interval_ms);
        FrameCostSource costs(sizes, Means::fence);
        for (int frame = 0; frame < c.frames; ++frame) {
            costs.drawing_begun(Clock::now());
            if (c.scene) {
                whole.bind_for_drawing(sizes.size());
                // Many times over, so that the drawing costs more than an interval however fast
                // the processors running the rasteriser are.
                for (int copy = 0; copy < 12; ++copy)
                    draw_timeline_frame(20000.0f + 16.0f * static_cast<float>(frame),
                                        scenes.balls, scenes.fractals, sizes.size());
            } else {
                small.bind_for_drawing();
                gl::api.glClear(GL_COLOR_BUFFER_BIT);
            }
            costs.drawing_issued();
            const auto drawn = Clock::now();
            std::this_thread::sleep_for(c.present_wait);
            costs.frame_presented(drawn, Clock::now());
        }
        EXPECT_EQ(sizes.size() == full_drawing_size, c.full_size)
            << sizes.size().width << " x " << sizes.size().height;
    }
}

// Without a timer or a fence, the time between presentations (or, in the page, between animation
// frames), paced by the display and read from a clock of 1 ms: one interval or a rounding of it is
// a frame in time, two are a missed blank.
TEST_F(FrameCostSourceTest, WithNeitherItJudgesByTheDisplaysPace) {
    struct Case {
        const char* what;
        std::vector<int> presents_ms;  // between presentations
        bool full_size;
    };
    const Case cases[] = {
        {"17 ms and 16 ms apart, as a 60 Hz display rounded to the millisecond",
         std::vector<int>(300, 17), true},
        {"two missed blanks in a row", {17, 17, 34, 33}, false},
        {"one missed blank", {17, 34, 17, 17, 34, 17}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            DrawingSizeController sizes(sixty_hz);
            FrameCostSource costs(sizes, Means::display_paced);
            auto now = Clock::time_point(10s);
            for (const int ms : c.presents_ms) {
                costs.drawing_begun(now);
                costs.drawing_issued();
                // The drawing's own time, were it counted, would be the whole interval.
                now += std::chrono::milliseconds(ms);
                costs.frame_presented(now, now);
            }
            EXPECT_EQ(sizes.size() == full_drawing_size, c.full_size)
                << sizes.size().width << " x " << sizes.size().height;
        }
        // The page's: the same times between its animation frames, told as each frame begins. Its
        // presents, were they counted, would say every frame was in time.
        DrawingSizeController sizes(sixty_hz);
        FrameCostSource costs(sizes, Means::animation_frames);
        auto frame = Clock::time_point(10s);
        auto present = frame;
        for (const int ms : c.presents_ms) {
            frame += std::chrono::milliseconds(ms);
            present += 17ms;
            costs.drawing_begun(frame);
            costs.drawing_issued();
            costs.frame_presented(present, present);
        }
        EXPECT_EQ(sizes.size() == full_drawing_size, c.full_size)
            << "by animation frames: " << sizes.size().width << " x " << sizes.size().height;
        // A run started again: the time since the last frame of the one before is no frame's, so
        // one missed blank after it is one alone.
        if (!c.full_size) continue;
        costs.pacing_restarted();
        costs.drawing_begun(frame + 10s);
        costs.drawing_begun(frame + 10s + 34ms);
        EXPECT_EQ(sizes.size(), full_drawing_size) << "after a new start";
    }
}

}  // namespace
}  // namespace brelvik
