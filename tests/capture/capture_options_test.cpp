// The capture program's command line and its frame schedule.
#include "capture/capture_options.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "capture/frame_sink.hpp"
#include "recording/frame_schedule.hpp"
#include "recording/mp4_video.hpp"

namespace brelvik::capture {
namespace {

using recording::contact_sheet_times;
using recording::schedule_frames;
using recording::ScheduledFrame;

// Returns the parsed options, or default options when parsing gives an error or a help request. An
// error is recorded as a non-fatal failure with its message, so the test goes on and its own
// expectations then fail against the defaults, where std::get would have thrown.
CaptureOptions parsed(const std::vector<std::string>& arguments) {
    const ParsedOptions result = parse_capture_options(arguments);
    if (const auto* error = std::get_if<OptionsError>(&result)) ADD_FAILURE() << error->message;
    return std::holds_alternative<CaptureOptions>(result) ? std::get<CaptureOptions>(result)
                                                          : CaptureOptions{};
}

// The output kind follows from the options. With nothing given, frames go as PNGs into the folder
// capture, and --at alone names a still after its time. A .mp4 ending in either case makes a
// video, and a trailing slash keeps a dotted name a folder. --raw or an --out of - sends raw
// frames to standard output, and --sheet makes a contact sheet.
TEST(CaptureOptions, ChoosesTheOutputFromTheOptions) {
    struct Case {
        std::vector<std::string> arguments;
        Output output;
        std::string out_path;
    };
    const Case cases[] = {
        {{}, Output::png_sequence, "capture"},
        {{"--out", "frames"}, Output::png_sequence, "frames"},
        {{"--at", "20000"}, Output::png_still, "brelvik-20000.png"},
        {{"--at", "1500", "--out", "a.png"}, Output::png_still, "a.png"},
        {{"--out", "demo.mp4"}, Output::mp4_video, "demo.mp4"},
        {{"--out", "DEMO.MP4"}, Output::mp4_video, "DEMO.MP4"},
        {{"--out", "take.v2/"}, Output::png_sequence, "take.v2/"},
        {{"--at", "1500", "--out", "LOOK.PNG"}, Output::png_still, "LOOK.PNG"},
        {{"--raw"}, Output::raw_video, "-"},
        {{"--out", "-"}, Output::raw_video, "-"},
        {{"--sheet"}, Output::contact_sheet, "brelvik-sheet.png"},
        {{"--sheet", "--out", "grid"}, Output::contact_sheet, "grid"},
    };
    for (const Case& c : cases) {
        const CaptureOptions options = parsed(c.arguments);
        // All cases share one test, so the printed arguments name the case that failed.
        EXPECT_EQ(options.output, c.output) << testing::PrintToString(c.arguments);
        EXPECT_EQ(options.out_path, c.out_path) << testing::PrintToString(c.arguments);
    }
}

// Times and rate are read as fractional numbers and the size as WIDTHxHEIGHT. The second half
// checks the defaults used when nothing is given: 0 to 30000 ms at 60 frames per second, 1920 by
// 1080.
TEST(CaptureOptions, ReadsRangeRateAndSize) {
    const CaptureOptions options =
        parsed({"--from", "1000", "--to", "2500.5", "--fps", "29.97", "--size", "640x360"});
    EXPECT_EQ(options.from_ms, 1000.0);
    EXPECT_EQ(options.to_ms, 2500.5);
    EXPECT_EQ(options.fps, 29.97);
    EXPECT_EQ(options.width, 640);
    EXPECT_EQ(options.height, 360);
    const CaptureOptions defaults = parsed({});
    EXPECT_EQ(defaults.from_ms, 0.0);
    EXPECT_EQ(defaults.to_ms, 30000.0);
    EXPECT_EQ(defaults.fps, 60.0);
    EXPECT_EQ(defaults.width, 1920);
    EXPECT_EQ(defaults.height, 1080);
}

// Each case is matched on part of its message only. The frame cap is worked out from range and
// rate. 0 to 1000001 ms at 1000 per second is frames 0 to 1000001, 1000002 in all, which is over
// the limit. 999999 ms in the next test makes exactly 1000000. The demo ends at 30000 ms, so
// 30000.4 and 30017 already lie past it.
TEST(CaptureOptions, RefusesWhatMakesNoSense) {
    struct Case {
        std::vector<std::string> arguments;
        std::string said;  // a part of the one line that refuses them
    };
    const Case cases[] = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"--at"}, "--at needs a value"},
        {{"--at", "soon"}, "--at wants a time"},
        {{"--at", "-5"}, "--at wants a time"},
        {{"--fps", "0"}, "--fps wants a rate from 1 to 1000"},
        {{"--fps", "nan"}, "--fps wants a number"},
        {{"--size", "640"}, "WIDTHxHEIGHT in whole pixels"},
        {{"--size", "0x10"}, "each side from 1 to 16384 pixels, not 0x10"},
        {{"--size", "1.5x2"}, "WIDTHxHEIGHT in whole pixels"},
        {{"--size", "16385x2"}, "each side from 1 to 16384 pixels, not 16385x2"},
        {{"--from", "5", "--to", "1"}, "--from lies after --to"},
        {{"--at", "5", "--sheet"}, "--at takes no"},
        {{"--sheet", "--raw"}, "--sheet takes no"},
        {{"--at", "5", "--raw"}, "raw frames are for ranges"},
        {{"--out", ""}, "--out needs a path"},
        {{"--at", "1", "--from", "0"}, "--at takes no"},
        {{"--at", "+5"}, "--at wants a time"},
        {{"--at", "0x10"}, "--at wants a time"},
        {{"--from", "0", "--to", "1000001", "--fps", "1000"}, "at most 1000000"},
        {{"--at", "40000"},
         "--at 40000 lies past the demo's end at 30000 ms; give --past-end for the black screen"},
        {{"--at", "30000.4"}, "--at 30000.4 lies past the demo's end"},
        {{"--from", "29000", "--to", "30017"}, "--to 30017 lies past"},
        {{"--from", "31000", "--to", "32000"}, "--from 31000 lies past"},
    };
    for (const Case& c : cases) {
        const ParsedOptions result = parse_capture_options(c.arguments);
        const auto* error = std::get_if<OptionsError>(&result);
        // The ASSERT leaves the whole test on the first case that parses, before error is read
        // through a null pointer.
        ASSERT_NE(error, nullptr) << testing::PrintToString(c.arguments);
        EXPECT_NE(error->message.find(c.said), std::string::npos)
            << testing::PrintToString(c.arguments) << ": " << error->message;
        // Every refusal must fit on a single line.
        EXPECT_EQ(error->message.find('\n'), std::string::npos) << error->message;
    }
    // --help is neither options nor an error but an alternative of its own in the result.
    EXPECT_TRUE(std::holds_alternative<HelpRequested>(parse_capture_options({"--help"})));
}

// Every bound is inclusive: --from equal to --to, sides of 1 and of 16384, and the longest range
// of 3600000 ms. So are exactly 1000000 frames at 1000 per second and --at at the demo's end of
// 30000 ms. A time past the end passes only with --past-end, and a time may be written with an
// exponent or leading zeros.
TEST(CaptureOptions, AcceptsTheEdgesOfItsBounds) {
    struct Case {
        std::vector<std::string> arguments;
        double from_ms, to_ms, fps;
        int width, height;
    };
    const Case cases[] = {
        {{"--from", "500", "--to", "500"}, 500, 500, 60, 1920, 1080},
        {{"--size", "1x1"}, 0, 30000, 60, 1, 1},
        {{"--size", "16384x16384"}, 0, 30000, 60, 16384, 16384},
        {{"--from", "0", "--to", "3600000", "--fps", "1", "--past-end"}, 0, 3600000, 1, 1920, 1080},
        {{"--from", "0", "--to", "999999", "--fps", "1000", "--past-end"},
         0,
         999999,
         1000,
         1920,
         1080},
        {{"--at", "30000"}, 30000, 30000, 60, 1920, 1080},
        {{"--at", "40000", "--past-end"}, 40000, 40000, 60, 1920, 1080},
        // The page's reading of a time.
        {{"--from", "1e3", "--to", "00020000"}, 1000, 20000, 60, 1920, 1080},
    };
    for (const Case& c : cases) {
        const CaptureOptions options = parsed(c.arguments);
        EXPECT_EQ(options.from_ms, c.from_ms) << testing::PrintToString(c.arguments);
        EXPECT_EQ(options.to_ms, c.to_ms) << testing::PrintToString(c.arguments);
        EXPECT_EQ(options.fps, c.fps) << testing::PrintToString(c.arguments);
        EXPECT_EQ(options.width, c.width) << testing::PrintToString(c.arguments);
        EXPECT_EQ(options.height, c.height) << testing::PrintToString(c.arguments);
    }
    // A range of no length still has exactly one written frame, at 500 ms, and anything else
    // scheduled with it is not written.
    const auto instant = schedule_frames(500.0, 500.0, 60.0);
    EXPECT_EQ(instant.back().elapsed_ms, 500.0f);
    EXPECT_EQ(std::count_if(instant.begin(), instant.end(),
                            [](const ScheduledFrame& frame) { return frame.written; }),
              1);
}

// The standard quality encodes 4:2:0 and the high one 4:4:4. An odd size such as 321x181 parses
// with --quality high, while the program refuses 321x180 for a standard video. Both get the index
// moved to the front so playback can start at once, BT.709 tags, and the output path as the
// encoder's last argument.
TEST(CaptureOptions, TheQualityChoosesTheVideosChromaAndBothPlayFromTheStart) {
    CaptureOptions standard = parsed({"--out", "a.mp4"});
    CaptureOptions high = parsed({"--out", "a.mp4", "--quality", "high", "--size", "321x181"});
    EXPECT_EQ(standard.quality, VideoQuality::standard);
    EXPECT_EQ(high.quality, VideoQuality::high);
    // True when option is immediately followed by value. The bound i + 1 < size keeps arguments[i
    // + 1] in range and gives false on an empty list.
    const auto has = [](const std::vector<std::string>& arguments, const std::string& option,
                        const std::string& value) {
        for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
            if (arguments[i] == option && arguments[i + 1] == value) return true;
        }
        return false;
    };
    const auto standard_arguments =
        recording::video_encoder_arguments("ffmpeg", video_settings_of(standard), "a.mp4");
    const auto high_arguments =
        recording::video_encoder_arguments("ffmpeg", video_settings_of(high), "a.mp4");
    EXPECT_TRUE(has(standard_arguments, "-pix_fmt", "yuv420p"));
    EXPECT_TRUE(has(high_arguments, "-pix_fmt", "yuv444p"));
    // Pointers to both lists let one loop check them without copying either.
    for (const auto* arguments : {&standard_arguments, &high_arguments}) {
        EXPECT_TRUE(has(*arguments, "-movflags", "+faststart"));
        EXPECT_TRUE(has(*arguments, "-colorspace", "bt709"));
        EXPECT_EQ(arguments->back(), "a.mp4");
    }
}

// Frame i lies at i * 1000 / fps, rounded to the nearest whole millisecond. At 29.97 frames per
// second, frame 1 falls at 33.37 and shows 33.
TEST(FrameSchedule, FrameIShowsTheRoundedWholeMillisecond) {
    EXPECT_EQ(frame_time_ms(0, 60.0), 0.0f);
    EXPECT_EQ(frame_time_ms(1, 60.0), 17.0f);  // 16.67
    EXPECT_EQ(frame_time_ms(2, 60.0), 33.0f);  // 33.33
    EXPECT_EQ(frame_time_ms(3, 60.0), 50.0f);
    EXPECT_EQ(frame_time_ms(720, 60.0), 12000.0f);
    EXPECT_EQ(frame_time_ms(1800, 60.0), 30000.0f);
    EXPECT_EQ(frame_time_ms(1, 29.97), 33.0f);
}

// From 100 to 150 ms at 60 per second, the written frames are indexes 6 to 9, at 100, 116.67,
// 133.33 and 150, rounded to 100, 117, 133 and 150. Before them comes index 5 at 83.33, which is
// scheduled but not written. A range from 0 has no frame before it, so 0 to 30000 ms is indexes 0
// to 1800, 1801 frames, with the first one written.
TEST(FrameSchedule, ARangeIsPrecededByTheFrameBeforeItsFirst) {
    const auto frames = schedule_frames(100.0, 150.0, 60.0);
    ASSERT_EQ(frames.size(), 5u);
    EXPECT_FALSE(frames[0].written);
    EXPECT_EQ(frames[0].elapsed_ms, 83.0f);
    const float expected[] = {100.0f, 117.0f, 133.0f, 150.0f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(frames[i + 1].written);
        EXPECT_EQ(frames[i + 1].elapsed_ms, expected[i]);
        EXPECT_EQ(frames[i + 1].index, 6 + i);
    }
    const auto whole = schedule_frames(0.0, 30000.0, 60.0);
    ASSERT_EQ(whole.size(), 1801u);
    EXPECT_TRUE(whole.front().written);
    EXPECT_EQ(whole.back().elapsed_ms, 30000.0f);
}

// A still at 20000 ms falls in the fractals scene. It takes its parameters from the frame one
// refresh earlier, 19983 ms at 60 per second, counted from the scene switch. At 0 ms there is no
// earlier frame, so none is given. The contact sheet has 30 times.
TEST(FrameSchedule, AStillShowsTheParametersOfTheFrameOneRefreshEarlier) {
    const StillPreparation still = still_preparation(20000.0f, 60.0);
    EXPECT_EQ(still.scene, SceneKind::fractals);
    ASSERT_TRUE(still.parameters_after_ms.has_value());
    EXPECT_EQ(*still.parameters_after_ms, 19983.0f - scene_switch_ms);
    EXPECT_FALSE(still_preparation(0.0f, 60.0).parameters_after_ms.has_value());
    EXPECT_EQ(contact_sheet_times().size(), 30u);
}

}  // namespace
}  // namespace brelvik::capture
