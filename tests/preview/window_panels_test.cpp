// The error panel: driver logs as they come (a NUL and what follows it, CR LF, several lines, none
// at all) made readable, with the source lines they blame, and the panel as drawn against its
// golden picture.
#include "preview/window_panels.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "diagnostics/quoted_text.hpp"
#include "gl/player_functions.hpp"
#include "gl_toolkit/framebuffer.hpp"
#include "picture_files/png_file.hpp"
#include "preview/error_panel_text.hpp"
#include "sdl/window_context.hpp"
#include "support/demo_harness.hpp"
#include "support/image_compare.hpp"
#include "support/png_reading.hpp"

namespace brelvik::preview {
namespace {

using namespace std::string_literals;

const std::string source =
    "#version 330\nout vec4 colour;\n\tvoid main() {\n"
    "    colour = vec4(1.0) broken;\n}\n";

struct LogCase {
    const char* what;
    std::string log;
    std::vector<std::string> message;
    std::string heading;
    std::vector<SourceLine> lines;
};

// Mesa's log as the builder hands it over (its NUL and the blank read behind it), and others.
const std::vector<LogCase>& log_cases() {
    static const std::vector<LogCase> cases = {
        {"Mesa's log with its NUL and the blank behind it",
         "0:4(21): error: syntax error, unexpected NEW_IDENTIFIER\n\0 "s,
         {"0:4(21): error: syntax error, unexpected NEW_IDENTIFIER"},
         "tav-fractals.frag does not build - line 4",
         {{3, "    void main() {", false},
          {4, "    colour = vec4(1.0) broken;", true},
          {5, "}", false}}},
        {"a log with CR LF line ends, a tab and a lone CR",
         "ERROR: 0:2: 'colour' : redefinition\r\nERROR:\t1 compilation error\rdone\r\n"s,
         {"ERROR: 0:2: 'colour' : redefinition", "ERROR:  1 compilation error", "done"},
         "tav-fractals.frag does not build - line 2",
         {{1, "#version 330", false},
          {2, "out vec4 colour;", true},
          {3, "    void main() {", false}}},
        {"several lines, the first blamed first; a control character shown",
         "0:5(1): error: syntax error\n0:1(10): warning: extension\x07 unused\n\n"s,
         {"0:5(1): error: syntax error", "0:1(10): warning: extension\xEF\xBF\xBD unused"},
         "tav-fractals.frag does not build - line 5",
         {{4, "    colour = vec4(1.0) broken;", false}, {5, "}", true}}},
        {"an empty log",
         "\0 "s,
         {"(the driver gave no message)"},
         "tav-fractals.frag does not build",
         {}},
        {"a log of another form",
         "0(3) : error C0000: syntax error"s,
         {"0(3) : error C0000: syntax error"},
         "tav-fractals.frag does not build - line 3",
         {{2, "out vec4 colour;", false},
          {3, "    void main() {", true},
          {4, "    colour = vec4(1.0) broken;", false}}},
    };
    return cases;
}

TEST(ErrorPanelText, PresentsEachDriversLogForReadingWithTheLinesItBlames) {
    for (const LogCase& c : log_cases()) {
        SCOPED_TRACE(c.what);
        // As the preview has it: from the demo's description, which quotes the log.
        const std::string description =
            "cannot build the program of ./src/tavolune/shaders/tav-fractals.frag: " +
            quoted_text(c.log);
        const std::string log = driver_log_of(description);
        EXPECT_EQ(log, c.log);
        const ErrorPanelText text = error_panel_text("tav-fractals.frag", log, source);
        EXPECT_EQ(text.message, c.message);
        EXPECT_EQ(text.heading(), c.heading);
        EXPECT_EQ(text.source, c.lines);
    }
}

TEST(ErrorPanelText, AFailureThatIsNotTheDriversHasNoQuotedLog) {
    EXPECT_EQ(driver_log_of("Error loading file: ./src/tavolune/shaders/tav-balls.frag"), "");
    EXPECT_EQ(driver_log_of("cannot build: \"half"), "");
    EXPECT_EQ(driver_log_of("cannot build: \"bad \\q escape\""), "");
    EXPECT_EQ(driver_log_of("cannot build: \"\\u{zz}\""), "");
    // A keys file's line, given apart from its message, is the one shown.
    const ErrorPanelText keys =
        error_panel_text("tav-fractals.keys", "a number is wanted (the last good keys stay)",
                         "{\n  \"tracks\": [\n    oops\n  ]\n}\n", 3);
    EXPECT_EQ(keys.line, 3);
    EXPECT_EQ(keys.source,
              (std::vector<SourceLine>{
                  {2, "  \"tracks\": [", false}, {3, "    oops", true}, {4, "  ]", false}}));
    // The first line has no neighbour above it, the last none below.
    EXPECT_EQ(error_panel_text("f", "0:1(1): error", "one\ntwo").source.size(), 2u);
    EXPECT_EQ(error_panel_text("f", "0:2(1): error", "one\ntwo").source.size(), 2u);
    // A line past the text's end shows none of it.
    EXPECT_TRUE(error_panel_text("f", "0:9(1): error", "one\ntwo").source.empty());
}

constexpr int panel_width = 960;
constexpr int panel_height = 540;

// The panels of the table's logs drawn over a flat picture, written anew by a run with
// BRELVIK_WRITE_GOLDEN=1 after a change meant to change the panel.
const std::string panel_golden =
    std::string(BRELVIK_SOURCE_DIR) + "/tests/golden/error-panel-960x540.png";

TEST(WindowPanels, TheErrorPanelOfTheTablesLogsLooksAsItsGolden) {
    ::setenv("DISPLAY", testing::shared_x_session().display().c_str(), 1);
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_Window* window = SDL_CreateWindow("panels test", 0, 0, panel_width, panel_height,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    SDL_GLContext context = SDL_GL_CreateContext(window);
    ASSERT_NE(context, nullptr) << SDL_GetError();
    gl::load_player_tables(sdl::gl_resolver());
    // GL 1.0's own, which the demo's tables leave out.
    const auto clear_colour =
        reinterpret_cast<decltype(&::glClearColor)>(SDL_GL_GetProcAddress("glClearColor"));
    const auto pixel_store =
        reinterpret_cast<decltype(&::glPixelStorei)>(SDL_GL_GetProcAddress("glPixelStorei"));
    const auto read_pixels =
        reinterpret_cast<decltype(&::glReadPixels)>(SDL_GL_GetProcAddress("glReadPixels"));
    std::vector<std::uint8_t> drawn(panel_width * panel_height * 3);
    {
        // Into a framebuffer of its own: a hidden window's pixels are nobody's.
        const gl_toolkit::Framebuffer target(panel_width, panel_height, 0);
        target.bind();
        clear_colour(0.1f, 0.15f, 0.3f, 1.0f);
        gl::api.glClear(GL_COLOR_BUFFER_BIT);
        std::vector<ErrorPanelText> panels;
        for (const LogCase& c : log_cases())
            panels.push_back(error_panel_text("tav-fractals.frag", c.log, source));
        WindowPanels drawer;
        PanelsView view;
        view.errors = panels;
        drawer.draw(view, panel_width, panel_height);
        pixel_store(GL_PACK_ALIGNMENT, 1);
        read_pixels(0, 0, panel_width, panel_height, GL_RGB, GL_UNSIGNED_BYTE, drawn.data());
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    // Top row first, as a picture file has it.
    std::vector<std::uint8_t> picture(drawn.size());
    const std::size_t row = panel_width * 3;
    for (int y = 0; y < panel_height; ++y)
        std::copy_n(drawn.begin() + static_cast<std::ptrdiff_t>((panel_height - 1 - y) * row), row,
                    picture.begin() + static_cast<std::ptrdiff_t>(y * row));
    const auto encoded = [&] {
        const auto png = picture_files::encode_png(panel_width, panel_height, picture);
        return std::string(png.begin(), png.end());
    };
    if (std::getenv("BRELVIK_WRITE_GOLDEN") != nullptr)
        testing::write_file(panel_golden, encoded());
    int width = 0;
    int height = 0;
    const auto golden = testing::read_png(panel_golden, width, height);
    ASSERT_EQ(width, panel_width);
    ASSERT_EQ(height, panel_height);
    // llvmpipe draws the same pixels on every run here; another rasteriser's glyph edges may
    // differ a little: at most 0.01 % of the pixels off by more than 24 in a channel.
    const double share = testing::compare_rgb(picture, golden, 24).share_differing;
    if (share > 0.0001) {
        const std::string seen = ::testing::TempDir() + "error-panel-seen.png";
        testing::write_file(seen, encoded());
        ADD_FAILURE() << "the panel differs from " << panel_golden << ": see " << seen << ", share "
                      << share;
    }
}

// The H graph keeps every missed blank, wherever it falls and however many frames a point stands
// for, and never has more points than frames or than asked.
TEST(WindowPanels, TheGraphsPointsKeepTheLongestFrameOfEachGroup) {
    struct GraphCase {
        const char* what;
        std::size_t frames;      // added, at 16 ms each, but for the one below
        std::size_t long_frame;  // the index, oldest first, of a 50 ms frame
        std::size_t points_asked;
        std::size_t points;
    };
    const std::vector<GraphCase> cases = {
        {"a full record, the spike first", FrameTimes::capacity, 0, 100, 100},
        {"a full record, the spike last", FrameTimes::capacity, FrameTimes::capacity - 1, 100, 100},
        {"a full record, the spike inside a group", FrameTimes::capacity, 181, 100, 100},
        {"a record that wrapped", FrameTimes::capacity + 77, 200, 100, 100},
        {"fewer frames than points", 40, 17, 100, 40},
        {"one point for all", 90, 45, 1, 1},
    };
    for (const GraphCase& test : cases) {
        SCOPED_TRACE(test.what);
        // The spike counted from the oldest frame the record still holds.
        const std::size_t dropped =
            test.frames > FrameTimes::capacity ? test.frames - FrameTimes::capacity : 0;
        FrameTimes record;
        for (std::size_t i = 0; i < test.frames; ++i)
            record.add(i == dropped + test.long_frame ? 50.0f : 16.0f);
        std::vector<float> heights(test.points_asked, -1.0f);
        const std::size_t points = graph_heights(record, heights);
        ASSERT_EQ(points, test.points);
        const auto end = heights.begin() + static_cast<std::ptrdiff_t>(points);
        EXPECT_EQ(std::count(heights.begin(), end, 50.0f), 1);
        EXPECT_EQ(std::count(heights.begin(), end, 16.0f), static_cast<std::ptrdiff_t>(points - 1));
        // The spike's point stands where the frame stood, oldest on the left.
        const auto at =
            static_cast<std::size_t>(std::find(heights.begin(), end, 50.0f) - heights.begin());
        EXPECT_EQ(at, test.long_frame * points / record.count()) << at;
    }
}

}  // namespace
}  // namespace brelvik::preview
