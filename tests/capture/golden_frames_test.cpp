// The demo's pictures against reference frames rendered on llvmpipe.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "capture/offscreen_timeline.hpp"
#include "picture_files/png_file.hpp"
#include "recording/frame_schedule.hpp"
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
    OffscreenTimeline renderer(golden_width, golden_height,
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
// How far below the full-size still, scaled down, a smaller drawing's pixel inside a ball may fall
// before it counts as gone dark (here they stay within 3; the dark specks at the centres that
// once showed fell 21 to 28 below), and how many may.
constexpr int darkened_by = 12;
constexpr int most_darkened = 0;
// A neighbourhood of the scaled still whose channels all stay within this is a ball's inside: an
// edge, resolved at another size, falls elsewhere.
constexpr int smooth_within = 24;

TEST(GoldenFrames, TheFullSizeStillsStayWithin45DecibelsOfTheReferences) {
    const std::filesystem::path failures = std::filesystem::current_path() / "golden-failures";
    const std::filesystem::path source(BRELVIK_SOURCE_DIR);
    OffscreenTimeline renderer(still_width, still_height,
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
// The full-size still averaged down, block by block, to a smaller drawing's size.
std::vector<std::uint8_t> scaled_down(const std::vector<std::uint8_t>& full, int factor) {
    const int width = still_width / factor;
    const int height = still_height / factor;
    std::vector<std::uint8_t> small(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int channel = 0; channel < 3; ++channel) {
                int sum = 0;
                for (int dy = 0; dy < factor; ++dy) {
                    for (int dx = 0; dx < factor; ++dx) {
                        sum += full[(static_cast<std::size_t>(y * factor + dy) * still_width +
                                     static_cast<std::size_t>(x * factor + dx)) * 3 +
                                    static_cast<std::size_t>(channel)];
                    }
                }
                small[(static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)) * 3 +
                      static_cast<std::size_t>(channel)] =
                    static_cast<std::uint8_t>((sum + factor * factor / 2) / (factor * factor));
            }
        }
    }
    return small;
}

// The sizes the watch, the page and the preview draw at on a common machine show the balls as the
// demo's own size does: no pixel on a ball's centre goes dark where the full-size picture is lit.
TEST(GoldenFrames, TheBallsAtSmallSizesAreTheFullSizeStillScaledDown) {
    const std::filesystem::path source(BRELVIK_SOURCE_DIR);
    const tavolune::ShaderFolder folder(source / "src/tavolune/shaders");
    constexpr int factors[] = {4, 3};
    constexpr float ball_times[] = {3000, 5000, 8000, 11000};
    // Each renderer has a context of its own, current while it lives: one at a time.
    std::vector<std::vector<std::uint8_t>> full(std::size(ball_times));
    {
        OffscreenTimeline full_renderer(still_width, still_height, folder);
        for (std::size_t i = 0; i < std::size(ball_times); ++i) {
            full_renderer.render_still(ball_times[i], 60.0);
            full_renderer.read(full[i]);
        }
    }
    std::vector<std::uint8_t> small;
    for (const int factor : factors) {
        OffscreenTimeline small_renderer(still_width / factor, still_height / factor, folder);
        for (std::size_t i = 0; i < std::size(ball_times); ++i) {
            const float time = ball_times[i];
            SCOPED_TRACE(std::to_string(still_width / factor) + " wide at " +
                         std::to_string(static_cast<int>(time)) + " ms");
            small_renderer.render_still(time, 60.0);
            small_renderer.read(small);
            const std::vector<std::uint8_t> expected = scaled_down(full[i], factor);
            // A pixel gone dark inside a ball: a channel far below the scaled still's, where that
            // still is smooth around it (an edge, drawn at another size, falls elsewhere).
            const int width = still_width / factor;
            const int height = still_height / factor;
            const auto at = [&](const std::vector<std::uint8_t>& image, int x, int y, int channel) {
                return static_cast<int>(
                    image[(static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)) * 3 +
                          static_cast<std::size_t>(channel)]);
            };
            int darkened = 0;
            int darkest = 0;
            for (int y = 1; y + 1 < height; ++y) {
                for (int x = 1; x + 1 < width; ++x) {
                    bool smooth = true;
                    int drop = 0;
                    for (int channel = 0; channel < 3; ++channel) {
                        int lowest = 255;
                        int highest = 0;
                        for (int dy = -1; dy <= 1; ++dy) {
                            for (int dx = -1; dx <= 1; ++dx) {
                                lowest = std::min(lowest, at(expected, x + dx, y + dy, channel));
                                highest = std::max(highest, at(expected, x + dx, y + dy, channel));
                            }
                        }
                        smooth = smooth && highest - lowest <= smooth_within;
                        drop = std::max(drop, at(expected, x, y, channel) - at(small, x, y, channel));
                    }
                    if (!smooth) continue;
                    darkest = std::max(darkest, drop);
                    if (drop > darkened_by) ++darkened;
                }
            }
            std::printf("%d wide at %.0f ms: %d pixels darker by more than %d, darkest by %d\n",
                        still_width / factor, time, darkened, darkened_by, darkest);
            EXPECT_LE(darkened, most_darkened);
            if (darkened > most_darkened) {
                const std::filesystem::path failures =
                    std::filesystem::current_path() / "golden-failures";
                std::filesystem::create_directories(failures);
                const std::string name = std::to_string(width) + "-" +
                                         std::to_string(static_cast<int>(time)) + ".png";
                picture_files::write_png((failures / ("small-" + name)).string(), width, height,
                                         small);
                picture_files::write_png((failures / ("scaled-" + name)).string(), width, height,
                                         expected);
                picture_files::write_png((failures / ("difference-small-" + name)).string(), width,
                                         height, testing::difference_image(small, expected));
            }
        }
    }
}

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
        OffscreenTimeline renderer(golden_width, golden_height, folder);
        renderer.render_still(12000.0f, 60.0);
        renderer.read(fresh);
    }
    OffscreenTimeline renderer(golden_width, golden_height, folder);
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
