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
    // EXPECT rather than ASSERT: a malformed list is still reported and still turns into whatever
    // pairs it holds, so the caller's comparison shows the difference too.
    EXPECT_FALSE(list.empty());
    // Ten pairs plus the terminator make 21 entries; only an odd count can be whole pairs followed
    // by a lone 0.
    EXPECT_EQ(list.size() % 2, 1u) << "pairs and the final 0";
    EXPECT_EQ(list.back(), 0);
    std::map<int, int> pairs;
    // The bound i + 1 < size stops before the last element, so the terminator is never read as a
    // key: with 21 entries, i runs 0, 2, ..., 18.
    for (std::size_t i = 0; i + 1 < list.size(); i += 2) {
        EXPECT_NE(list[i], 0) << "a 0 before the end, at " << i;
        // emplace returns false for a key already present, which catches an attribute requested
        // twice; the first value is the one kept.
        EXPECT_TRUE(pairs.emplace(list[i], list[i + 1]).second) << "attribute twice: " << list[i];
    }
    return pairs;
}

// Compared as maps, so the order of the attributes in the request does not matter, only which ones
// are asked for and their values.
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
    // The multisampled request must be the plain one plus exactly these two attributes; any other
    // difference fails the comparison.
    std::map<int, int> multisampled = plain;
    multisampled[WGL_SAMPLE_BUFFERS_ARB] = 1;
    multisampled[WGL_SAMPLES_ARB] = 16;
    EXPECT_EQ(pairs_of(pixel_format_requirements(true)), multisampled);
}

TEST(WglAnswer, TheDriversWordsForNoneAreNotAddresses) {
    // Null, the small values 1 to 3 and -1 all count as no address and must come back as nullptr.
    for (const std::intptr_t none : {0, 1, 2, 3, -1}) {
        EXPECT_EQ(address_in_wgl_answer(reinterpret_cast<void*>(none)), nullptr) << none;
    }
    // These must come back unchanged, 4 included, the first value past the small ones refused
    // above.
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
    // The factor is dpi / 96 applied to 1920 x 1080: at 110 dpi the width is 1920 × 110 / 96 =
    // 2200 and the height 1080 × 110 / 96 = 1237.5, which rounds to 1238.
    const Case cases[] = {
        {96, {1920, 1080}},  {144, {2880, 1620}},  // a factor of 1.5
        {192, {3840, 2160}}, {110, {2200, 1238}},  // 1237.5 rounds up; cut off it would be 1237
        {120, {2400, 1350}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(client_area_at_dpi(c.dpi), c.area) << c.dpi << " dpi";
    }
}

// The notice's details are this text without its final newline, so only its exact characters
// matter here.
const std::string samples_report =
    "brelvik: fatal error: cannot create the window: the display offers no pixel format with 16 "
    "samples per pixel (at most 4) (wglChoosePixelFormatARB found none)\n"
    "This display cannot show the demo live ...\n";

TEST(FailureNotice, WhereSomeoneReadsTheStandardErrorNothingIsShown) {
    struct Case {
        const char* name;
        unsigned long processes;
        bool has_standard_error;
    };
    // A console shared by two or more processes, or no console but a standard error, means someone
    // reads the report, so every case expects no notice.
    const Case cases[] = {
        {"a prompt's console", 2, true},
        {"a prompt's console, shared with more", 3, true},
        {"no Windows console, a file or a pipe", 0, true},
    };
    for (const Case& c : cases) {
        FailureFacts facts;
        facts.console_processes = c.processes;
        facts.has_standard_error = c.has_standard_error;
        facts.report = samples_report;
        facts.missing_sample_format = true;
        facts.watch_program_beside = true;
        EXPECT_EQ(failure_notice(facts), std::nullopt) << c.name;
        // Missing shaders lead the notice elsewhere, yet still give none here: whether anyone
        // reads the report is decided before the kind of failure.
        facts.shaders_beside_program = false;
        EXPECT_EQ(failure_notice(facts), std::nullopt) << c.name;
    }
}

TEST(FailureNotice, WhereNobodyReadsItThePlainWordsLeadAndTheReportIsTheDetails) {
    // The details carry the report without its final newline.
    const std::string trimmed = samples_report.substr(0, samples_report.size() - 1);
    const std::string shader_report =
        "brelvik: fatal error: Error loading file: ./src/tavolune/shaders/tav-fractals.frag\n"
        "Error: No such file or directory (os error 2)\n";
    const std::string shader_trimmed = shader_report.substr(0, shader_report.size() - 1);
    const std::string unpack =
        "The program was started without the folder src\\tavolune\\shaders beside it, as happens "
        "when it is opened from inside the zip. Unpack the whole zip into a folder, then start the "
        "program from that folder.";
    const std::string driver = "This graphics driver can't show the demo at full quality";
    const std::string watch =
        "It offers fewer than the 16 samples per pixel that brelvik.exe draws with. "
        "brelvik-watch.exe, beside it, plays the same demo at the samples it offers.";
    const std::string no_watch =
        "It offers fewer than the 16 samples per pixel that brelvik.exe draws with. The zip's "
        "brelvik-watch.exe, the browser edition or the release's video show the same demo on this "
        "machine.";
    struct Case {
        const char* name;
        unsigned long processes;
        bool has_standard_error;
        std::string report;
        bool missing_sample_format;
        bool shaders_beside;
        bool watch_beside;
        FailureNotice notice;
    };
    // Missing shaders lead with unpacking, whatever failed; otherwise a missing sample format
    // gives the driver's words, offering the watch program only when it is beside; anything else
    // gets the generic notice. The fourth field is true only where the watch program is offered.
    const Case cases[] = {
        {"16 samples missing, the watch program beside",
         1,
         true,
         samples_report,
         true,
         true,
         true,
         {driver, watch, trimmed, true}},
        {"16 samples missing, no watch program to start",
         1,
         true,
         samples_report,
         true,
         true,
         false,
         {driver, no_watch, trimmed, false}},
        {"started from inside the zip: unpack first, whatever failed",
         1,
         true,
         samples_report,
         true,
         false,
         true,
         {"Unpack the whole zip first", unpack, trimmed, false}},
        {"the shaders missing beside the program",
         1,
         true,
         shader_report,
         false,
         false,
         false,
         {"Unpack the whole zip first", unpack, shader_trimmed, false}},
        {"a failure of its own, the folder whole",
         1,
         true,
         shader_report,
         false,
         true,
         true,
         {"The demo stopped with an error", "The details say what went wrong.", shader_trimmed,
          false}},
        {"a GUI program started from Explorer: no console and no standard error",
         0,
         false,
         samples_report,
         true,
         true,
         true,
         {driver, watch, trimmed, true}},
    };
    for (const Case& c : cases) {
        FailureFacts facts;
        facts.console_processes = c.processes;
        facts.has_standard_error = c.has_standard_error;
        facts.report = c.report;
        facts.missing_sample_format = c.missing_sample_format;
        facts.shaders_beside_program = c.shaders_beside;
        facts.watch_program_beside = c.watch_beside;
        // Comparing with an engaged optional also fails when no notice is returned at all.
        EXPECT_EQ(failure_notice(facts), std::optional<FailureNotice>(c.notice)) << c.name;
    }
}

TEST(FailureNotice, ThePlainBoxSaysTheSameWordsInTheSameOrder) {
    // With the fourth field true, the watch question sits between the content and the details,
    // each part set apart by a blank line.
    const FailureNotice asking{"Instruction", "Content.", "brelvik: fatal error: x", true};
    EXPECT_EQ(asking.plain_text(),
              "Instruction\n\nContent.\n\nWatch it with brelvik-watch.exe now? The same 30 "
              "seconds, live and fullscreen, drawn at the samples this driver offers.\n\n"
              "Details:\nbrelvik: fatal error: x");
    // With empty details and no watch question, only the instruction and the content remain, and
    // no trailing newline follows.
    const FailureNotice telling{"Unpack the whole zip first", "Content.", "", false};
    EXPECT_EQ(telling.plain_text(), "Unpack the whole zip first\n\nContent.");
}

}  // namespace
}  // namespace brelvik::win32
