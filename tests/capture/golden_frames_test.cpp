// The demo's pictures against reference frames rendered on llvmpipe.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "capture/frame_schedule.hpp"
#include "capture/timeline_renderer.hpp"
#include "picture_files/png_file.hpp"
#include "support/image_compare.hpp"
#include "support/png_reading.hpp"

// A changed shader, timeline or toolkit that alters what is drawn shows up here.
namespace brelvik::capture {
namespace {

constexpr int golden_width = 480;
constexpr int golden_height = 270;
// A pixel differs when a channel is off by more than this; drivers round and filter differently.
constexpr int channel_threshold = 24;
constexpr double allowed_share_differing = 0.01;
constexpr double minimum_psnr = 30.0;

std::vector<float> golden_times() {
    std::ifstream file(std::filesystem::path(BRELVIK_SOURCE_DIR) / "tests/golden/times.txt");
    std::vector<float> times;
    for (float time; file >> time;) times.push_back(time);
    return times;
}

TEST(GoldenFrames, TheRenderedFramesMatchTheReferences) {
    const std::filesystem::path failures = std::filesystem::current_path() / "golden-failures";
    const std::filesystem::path source(BRELVIK_SOURCE_DIR);
    TimelineRenderer renderer(golden_width, golden_height,
                              tavolune::ShaderFolder(source / "src/tavolune/shaders"));
    const std::vector<float> times = golden_times();
    ASSERT_GE(times.size(), 8u);
    std::vector<std::uint8_t> rendered;
    for (float time : times) {
        SCOPED_TRACE(time);
        renderer.render_still(time, 60.0);
        renderer.read(rendered);
        const std::string name = "frame-" + std::to_string(static_cast<long>(time)) + ".png";
        int width = 0;
        int height = 0;
        const auto reference =
            testing::read_png((source / "tests/golden" / name).string(), width, height);
        ASSERT_EQ(width, golden_width);
        ASSERT_EQ(height, golden_height);
        const testing::ImageDifference difference =
            testing::compare_rgb(rendered, reference, channel_threshold);
        const bool matches = difference.share_differing <= allowed_share_differing &&
                             difference.psnr >= minimum_psnr;
        EXPECT_TRUE(matches) << name << ": PSNR " << difference.psnr << " dB, "
                             << difference.share_differing * 100.0
                             << " % of pixels differ, largest channel "
                             << "difference " << difference.largest_channel_difference << "; see "
                             << failures;
        if (!matches) {
            std::filesystem::create_directories(failures);
            picture_files::write_png((failures / ("rendered-" + name)).string(), width, height,
                                     rendered);
            picture_files::write_png((failures / ("difference-" + name)).string(), width, height,
                                     testing::difference_image(rendered, reference));
        }
    }
}

// A still at a scene's first frames shows its program's initial values, whatever the renderer drew
// before: after stills of the fractals scene, the one at 12 000 ms is a fresh renderer's.
TEST(GoldenFrames, AStillAtTheSceneSwitchIsTheSameAfterOtherStills) {
    const tavolune::ShaderFolder folder(std::filesystem::path(BRELVIK_SOURCE_DIR) /
                                        "src/tavolune/shaders");
    std::vector<std::uint8_t> fresh;
    {
        TimelineRenderer renderer(golden_width, golden_height, folder);
        renderer.render_still(12000.0f, 60.0);
        renderer.read(fresh);
    }
    TimelineRenderer renderer(golden_width, golden_height, folder);
    std::vector<std::uint8_t> after;
    renderer.render_still(20000.0f, 60.0);
    renderer.render_still(25000.0f, 60.0);
    renderer.render_still(12000.0f, 60.0);
    renderer.read(after);
    EXPECT_TRUE(after == fresh) << "the fractals' parameters of an earlier still showed";
    renderer.render(16000.0f);
    renderer.render_still(12000.0f, 60.0);
    renderer.read(after);
    EXPECT_TRUE(after == fresh) << "the fractals' parameters of an earlier frame showed";
}

TEST(GoldenFrames, TheComparisonCatchesAChangedPicture) {
    int width = 0;
    int height = 0;
    const std::filesystem::path golden = std::filesystem::path(BRELVIK_SOURCE_DIR) / "tests/golden";
    const auto balls = testing::read_png((golden / "frame-6000.png").string(), width, height);
    const auto fractals = testing::read_png((golden / "frame-20500.png").string(), width, height);
    const auto difference = testing::compare_rgb(balls, fractals, channel_threshold);
    EXPECT_GT(difference.share_differing, allowed_share_differing);
    EXPECT_LT(difference.psnr, minimum_psnr);
    EXPECT_TRUE(std::isinf(testing::compare_rgb(balls, balls, 0).psnr));
}

}  // namespace
}  // namespace brelvik::capture
