// The Win32 layer's pure parts: the pixel-format request, the resolver's reading of WGL's answers,
// the client area at a scale factor and the failure box's decision.
#include <gtest/gtest.h>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// GL's headers need windows.h before them.
#include <GL/gl.h>
#include <GL/wglext.h>

#include <cstdint>
#include <map>
#include <vector>

#include "win32/client_area.hpp"
#include "win32/failure_notice.hpp"
#include "win32/pixel_format_request.hpp"
#include "win32/wgl_answer.hpp"

namespace brelvik::win32 {
namespace {

// The list's pairs, after checking that it is pairs ended by a lone 0.
std::map<int, int> pairs_of(const std::vector<int>& list) {
    EXPECT_FALSE(list.empty());
    EXPECT_EQ(list.size() % 2, 1u) << "pairs and the final 0";
    EXPECT_EQ(list.back(), 0);
    std::map<int, int> pairs;
    for (std::size_t i = 0; i + 1 < list.size(); i += 2) {
        EXPECT_NE(list[i], 0) << "a 0 before the end, at " << i;
        EXPECT_TRUE(pairs.emplace(list[i], list[i + 1]).second) << "attribute twice: " << list[i];
    }
    return pairs;
}

TEST(PixelFormatRequest, AsksForEveryRequirementOfTheDemosFormat) {
    const std::map<int, int> plain = {
        {WGL_DRAW_TO_WINDOW_ARB, 1},
        {WGL_SUPPORT_OPENGL_ARB, 1},
        {WGL_PIXEL_TYPE_ARB, WGL_TYPE_RGBA_ARB},
        {WGL_ACCELERATION_ARB, WGL_FULL_ACCELERATION_ARB},
        {WGL_COLOR_BITS_ARB, 24},
        {WGL_ALPHA_BITS_ARB, 8},
        {WGL_DEPTH_BITS_ARB, 24},
        {WGL_STENCIL_BITS_ARB, 8},
        {WGL_DOUBLE_BUFFER_ARB, 1},
        {WGL_STEREO_ARB, 0},
    };
    EXPECT_EQ(pairs_of(pixel_format_requirements(false)), plain);
    std::map<int, int> multisampled = plain;
    multisampled[WGL_SAMPLE_BUFFERS_ARB] = 1;
    multisampled[WGL_SAMPLES_ARB] = 16;
    EXPECT_EQ(pairs_of(pixel_format_requirements(true)), multisampled);
}

TEST(WglAnswer, TheDriversWordsForNoneAreNotAddresses) {
    for (const std::intptr_t none : {0, 1, 2, 3, -1}) {
        EXPECT_EQ(address_in_wgl_answer(reinterpret_cast<void*>(none)), nullptr) << none;
    }
    for (const std::intptr_t address :
         {std::intptr_t{4}, std::intptr_t{0x10000}, std::intptr_t{0x7ff612340000}}) {
        EXPECT_EQ(address_in_wgl_answer(reinterpret_cast<void*>(address)),
                  reinterpret_cast<void*>(address))
            << address;
    }
}

TEST(ClientArea, IsTheFrameSizeAtTheDisplaysFactorRoundedToTheNearestPixel) {
    struct Case {
        unsigned dpi;
        ClientArea area;
    };
    const Case cases[] = {
        {96, {1920, 1080}},  {144, {2880, 1620}},  // a factor of 1.5
        {192, {3840, 2160}}, {110, {2200, 1238}},  // 1237.5 rounds up; cut off it would be 1237
        {120, {2400, 1350}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(client_area_at_dpi(c.dpi), c.area) << c.dpi << " dpi";
    }
}

const std::string samples_report =
    "brelvik: fatal error: cannot create the window: the display offers no pixel format with 16 "
    "samples per pixel (at most 4) (wglChoosePixelFormatARB found none)\n"
    "This display cannot show the demo live ...\n";

TEST(FailureNotice, FromAPromptOrWithoutAWindowsConsoleNothingIsShown) {
    for (const unsigned long processes : {0ul, 2ul, 3ul}) {
        FailureFacts facts;
        facts.console_processes = processes;
        facts.report = samples_report;
        facts.missing_sample_format = true;
        facts.watch_program_beside = true;
        EXPECT_EQ(failure_notice(facts), std::nullopt) << processes << " processes";
        facts.shaders_beside_program = false;
        EXPECT_EQ(failure_notice(facts), std::nullopt) << processes << " processes";
    }
}

TEST(FailureNotice, InAConsoleOfItsOwnTheReportIsShownWithWhatToDo) {
    const std::string unpack =
        "\n\nThe folder src\\tavolune\\shaders is not beside this program. Unpack the whole zip "
        "into a folder first, then start the program from that folder.";
    const std::string watch =
        "\n\nThis display offers fewer than 16 samples per pixel. Start brelvik-watch.exe instead? "
        "It shows the same picture live at the samples the display offers.";
    const std::string trimmed = samples_report.substr(0, samples_report.size() - 1);
    const std::string shader_report =
        "brelvik: fatal error: Error loading file: ./src/tavolune/shaders/tav-fractals.frag\n"
        "Error: No such file or directory (os error 2)\n";
    const std::string shader_trimmed = shader_report.substr(0, shader_report.size() - 1);
    struct Case {
        const char* name;
        std::string report;
        bool missing_sample_format;
        bool shaders_beside;
        bool watch_beside;
        FailureNotice notice;
    };
    const Case cases[] = {
        {"16 samples missing, the watch program beside",
         samples_report,
         true,
         true,
         true,
         {trimmed + watch, true}},
        {"16 samples missing, no watch program to start",
         samples_report,
         true,
         true,
         false,
         {trimmed, false}},
        {"started from inside the zip: unpack first, whatever failed",
         samples_report,
         true,
         false,
         true,
         {trimmed + unpack, false}},
        {"the shaders missing beside the program",
         shader_report,
         false,
         false,
         false,
         {shader_trimmed + unpack, false}},
        {"a failure of its own, the folder whole",
         shader_report,
         false,
         true,
         true,
         {shader_trimmed, false}},
    };
    for (const Case& c : cases) {
        FailureFacts facts;
        facts.console_processes = 1;
        facts.report = c.report;
        facts.missing_sample_format = c.missing_sample_format;
        facts.shaders_beside_program = c.shaders_beside;
        facts.watch_program_beside = c.watch_beside;
        EXPECT_EQ(failure_notice(facts), std::optional<FailureNotice>(c.notice)) << c.name;
    }
}

}  // namespace
}  // namespace brelvik::win32
