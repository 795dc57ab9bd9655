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

// The demo's own size: work that makes a shader cheaper must leave its pictures within 45 dB of
// these, taken before, where the fine filaments and the balls' edges are still whole pixels.
constexpr int still_width = 1920;
constexpr int still_height = 1080;
constexpr double minimum_still_psnr = 45.0;
constexpr float still_times[] = {3000, 5000, 8000, 11000, 15000, 20000, 24000, 27000};

TEST(GoldenFrames, TheFullSizeStillsStayWithin45DecibelsOfTheReferences) {
    const std::filesystem::path failures = std::filesystem::current_path() / "golden-failures";
    const std::filesystem::path source(BRELVIK_SOURCE_DIR);
    TimelineRenderer renderer(still_width, still_height,
                              tavolune::ShaderFolder(source / "src/tavolune/shaders"));
    std::vector<std::uint8_t> rendered;
    for (float time : still_times) {
        SCOPED_TRACE(time);
        renderer.render_still(time, 60.0);
        renderer.read(rendered);
        const std::string name = "still-" + std::to_string(static_cast<long>(time)) + ".png";
        int width = 0;
        int height = 0;
        const auto reference =
            testing::read_png((source / "tests/golden/full" / name).string(), width, height);
        ASSERT_EQ(width, still_width);
        ASSERT_EQ(height, still_height);
        const double psnr = testing::compare_rgb(rendered, reference, channel_threshold).psnr;
        EXPECT_GE(psnr, minimum_still_psnr) << name << "; see " << failures;
        if (psnr < minimum_still_psnr) {
            std::filesystem::create_directories(failures);
            picture_files::write_png((failures / ("rendered-" + name)).string(), width, height,
                                     rendered);
            picture_files::write_png((failures / ("difference-" + name)).string(), width, height,
                                     testing::difference_image(rendered, reference));
        }
    }
}

// Neighbouring stills of one scene differ by far more than the bound allows: the bound can fail.
TEST(GoldenFrames, TheFullSizeBoundTellsNeighbouringStillsApart) {
    const std::filesystem::path full =
        std::filesystem::path(BRELVIK_SOURCE_DIR) / "tests/golden/full";
    int width = 0;
    int height = 0;
    const auto read = [&](const char* name) {
        return testing::read_png((full / name).string(), width, height);
    };
    const struct {
        const char* a;
        const char* b;
    } pairs[] = {{"still-3000.png", "still-5000.png"}, {"still-24000.png", "still-27000.png"}};
    for (const auto& pair : pairs) {
        EXPECT_LT(testing::compare_rgb(read(pair.a), read(pair.b), channel_threshold).psnr,
                  minimum_still_psnr)
            << pair.a << " and " << pair.b;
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
