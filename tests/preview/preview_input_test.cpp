// The preview's command line, keys and window events, and where the picture goes in the window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gl_toolkit/letterbox.hpp"
#include "preview/input_translator.hpp"
#include "preview/keyboard_map.hpp"
#include "preview/preview_options.hpp"
#include "support/sdl_events.hpp"

namespace brelvik::preview {
namespace {

// With no arguments the options are a 1280 x 720 window with no start time; --at and --size fill
// those in, --help gives a help request instead of options, and --watch, --stills and --fullscreen
// are each read as shown.
TEST(PreviewOptions, TakesSizeAndStartTime) {
    const auto defaults = std::get<PreviewOptions>(parse_preview_options({}));
    EXPECT_EQ(defaults.width, 1280);
    EXPECT_EQ(defaults.height, 720);
    EXPECT_FALSE(defaults.at_ms);
    const auto given =
        std::get<PreviewOptions>(parse_preview_options({"--at", "20000", "--size", "640x360"}));
    EXPECT_EQ(given.width, 640);
    EXPECT_EQ(given.height, 360);
    EXPECT_EQ(given.at_ms, 20000.0);
    EXPECT_TRUE(std::holds_alternative<PreviewHelpRequested>(parse_preview_options({"--help"})));
    const auto watching = std::get<PreviewOptions>(parse_preview_options({"--watch"}));
    EXPECT_TRUE(watching.watch);
    const auto stills =
        std::get<PreviewOptions>(parse_preview_options({"--stills", "shots", "--fullscreen"}));
    EXPECT_EQ(stills.stills, "shots");
    EXPECT_TRUE(stills.fullscreen);
}

// Each row's arguments must give an error whose message begins with the row's words. Only that
// start is compared, so the message may go on past it. Times are held to 0 to 29999 ms and sides
// to 1 to 16384, a repeated option is refused, and --watch refuses --at, --size and --fullscreen
// in either order.
TEST(PreviewOptions, RefusesWhatItCannotDo) {
    struct Row {
        std::vector<std::string> arguments;
        std::string says;
    };
    const Row rows[] = {
        {{"--at"}, "--at needs a value"},
        {{"--at", "-1"}, "--at wants a time from 0 to 29999 ms, not \"-1\""},
        {{"--at", "30000"}, "--at wants a time from 0 to 29999 ms, not \"30000\""},
        {{"--at", "soon"}, "--at wants a time from 0 to 29999 ms, not \"soon\""},
        {{"--at", "+5"}, "--at wants a time from 0 to 29999 ms, not \"+5\""},
        {{"--size", "640"}, "--size wants WIDTHxHEIGHT"},
        {{"--size", "0x360"}, "--size wants each side from 1 to 16384 pixels, not 0x360"},
        {{"--size", "1.5x2"}, "--size wants WIDTHxHEIGHT"},
        {{"--fps", "60"}, "unknown option --fps"},
        {{"--size", "x"}, "--size wants WIDTHxHEIGHT"},
        {{"--size", "640x360x2"}, "--size wants WIDTHxHEIGHT"},
        {{"--at", "5", "--at", "6"}, "--at is given twice; give it once"},
        {{"--size", "640x360", "--size", "800x600"}, "--size is given twice; give it once"},
        {{"--stills", "a", "--stills", "b"}, "--stills is given twice; give it once"},
        {{"--watch", "--at", "5"}, "--watch plays the whole demo fullscreen"},
        {{"--watch", "--size", "800x600"}, "--watch plays the whole demo fullscreen"},
        {{"--size", "800x600", "--watch"}, "--watch plays the whole demo fullscreen"},
        {{"--watch", "--watch"}, "--watch is given twice; give it once"},
        {{"--watch", "--fullscreen"}, "--watch plays the whole demo fullscreen"},
        {{"--stills", ""}, "--stills needs a folder"},
    };
    for (const Row& row : rows) {
        const auto parsed = parse_preview_options(row.arguments);
        const auto* error = std::get_if<PreviewOptionsError>(&parsed);
        // ASSERT stops at a row whose arguments parse, since there is then no message to compare.
        ASSERT_NE(error, nullptr) << row.says;
        EXPECT_EQ(error->message.substr(0, row.says.size()), row.says);
    }
    // The capture's reading of a time.
    EXPECT_EQ(std::get<PreviewOptions>(parse_preview_options({"--at", "1.5e4"})).at_ms, 15000.0);
}

// Shift turns the arrows from one-second steps into frame steps, while Num Lock's modifier changes
// nothing. Z acts only with Ctrl, and adding Shift makes it redo. Help is F1, or ? or / with
// Shift, and a bare / is nothing. Keys with no command, such as A or 3, give no value rather than
// a default one.
TEST(PreviewKeys, MapEachKeyToItsCommand) {
    struct Row {
        SDL_Keycode key;
        Uint16 modifiers;
        std::optional<PreviewCommand> command;
    };
    const std::vector<Row> rows = {
        {SDLK_SPACE, KMOD_NONE, PreviewCommand::toggle_playing},
        {SDLK_LEFT, KMOD_NONE, PreviewCommand::back_second},
        {SDLK_RIGHT, KMOD_NONE, PreviewCommand::forward_second},
        {SDLK_LEFT, KMOD_LSHIFT, PreviewCommand::back_frame},
        {SDLK_RIGHT, KMOD_RSHIFT, PreviewCommand::forward_frame},
        {SDLK_RIGHT, KMOD_NUM, PreviewCommand::forward_second},
        {SDLK_HOME, KMOD_NONE, PreviewCommand::to_start},
        {SDLK_1, KMOD_NONE, PreviewCommand::to_balls},
        {SDLK_2, KMOD_NONE, PreviewCommand::to_fractals},
        {SDLK_UP, KMOD_NONE, PreviewCommand::faster},
        {SDLK_DOWN, KMOD_NONE, PreviewCommand::slower},
        {SDLK_s, KMOD_NONE, PreviewCommand::save_still},
        {SDLK_LEFTBRACKET, KMOD_NONE, PreviewCommand::loop_start},
        {SDLK_RIGHTBRACKET, KMOD_NONE, PreviewCommand::loop_end},
        {SDLK_BACKSLASH, KMOD_NONE, PreviewCommand::clear_loop},
        {SDLK_f, KMOD_NONE, PreviewCommand::toggle_fullscreen},
        {SDLK_F11, KMOD_NONE, PreviewCommand::toggle_fullscreen},
        {SDLK_ESCAPE, KMOD_NONE, PreviewCommand::quit},
        {SDLK_q, KMOD_NONE, PreviewCommand::quit},
        {SDLK_k, KMOD_NONE, PreviewCommand::toggle_keys},
        {SDLK_DELETE, KMOD_NONE, PreviewCommand::delete_key},
        {SDLK_z, KMOD_LCTRL, PreviewCommand::undo},
        {SDLK_z, KMOD_RCTRL | KMOD_LSHIFT, PreviewCommand::redo},
        {SDLK_F1, KMOD_NONE, PreviewCommand::toggle_help},
        {SDLK_QUESTION, KMOD_LSHIFT, PreviewCommand::toggle_help},
        {SDLK_SLASH, KMOD_RSHIFT, PreviewCommand::toggle_help},
        {SDLK_SLASH, KMOD_NONE, std::nullopt},
        {SDLK_h, KMOD_NONE, PreviewCommand::toggle_figures},
        {SDLK_z, KMOD_NONE, std::nullopt},
        {SDLK_z, KMOD_SHIFT, std::nullopt},
        {SDLK_a, KMOD_NONE, std::nullopt},
        {SDLK_3, KMOD_NONE, std::nullopt},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(keyboard_command(row.key, row.modifiers), row.command) << SDL_GetKeyName(row.key);
    }
}

using testing::window_event;

// A 1280 x 720 picture between bars in a 2000-pixel-wide window: the picture's own columns give
// the time, not the window's.
TEST(InputTranslator, ADragAcrossALetterboxedPictureSpansTheTimelineOnThePicture) {
    // The picture begins at column 360 and spans 1280 columns, so its last column is 1639. The
    // expected fraction is (x - 360) / 1279, held between 0 and 1: column 1000 gives 640 / 1279,
    // column 361 gives 1 / 1279, and columns 100 and 1900, on the bars, give the two ends.
    const gl_toolkit::PixelRectangle picture{360, 0, 1280, 720};
    const std::pair<int, double> rows[] = {
        {360, 0.0},          {1639, 1.0}, {1000, 640.0 / 1279.0},
        {361, 1.0 / 1279.0}, {100, 0.0},  {1900, 1.0},
    };
    for (const auto& [x, fraction] : rows) {
        // A new translator for each row, so that no press or drag from an earlier row carries
        // over.
        InputTranslator translator;
        // Pressed far enough away that the move is a drag.
        translator.translate(testing::left_button(SDL_MOUSEBUTTONDOWN, x < 1000 ? 1500 : 400),
                             picture);
        // Only the motion after the press gives a Scrub, and its fraction is compared to within
        // the last bits of a double.
        const auto input = translator.translate(testing::pointer_motion(x), picture);
        ASSERT_TRUE(input) << x;
        const auto* scrub = std::get_if<Scrub>(&*input);
        ASSERT_NE(scrub, nullptr) << x;
        EXPECT_DOUBLE_EQ(scrub->fraction, fraction) << x;
    }
}

// Window and quit events map to commands without any key being involved, while a window move gives
// nothing.
TEST(InputTranslator, WindowEventsBecomeTheWindowsCommands) {
    const gl_toolkit::PixelRectangle picture{0, 0, 1280, 720};
    struct Row {
        SDL_Event event;
        std::optional<PreviewCommand> command;
    };
    // Events built by hand, zeroed first, with only the type set, and for the release also its
    // key.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_Event released{};
    released.type = SDL_KEYUP;
    released.key.keysym.sym = SDLK_ESCAPE;
    const Row rows[] = {
        {window_event(SDL_WINDOWEVENT_CLOSE), PreviewCommand::quit},
        {quit, PreviewCommand::quit},
        {window_event(SDL_WINDOWEVENT_SIZE_CHANGED), PreviewCommand::resized},
        {window_event(SDL_WINDOWEVENT_EXPOSED), PreviewCommand::repaint},
        {window_event(SDL_WINDOWEVENT_MINIMIZED), PreviewCommand::hidden},
        {window_event(SDL_WINDOWEVENT_HIDDEN), PreviewCommand::hidden},
        {window_event(SDL_WINDOWEVENT_RESTORED), PreviewCommand::shown},
        {window_event(SDL_WINDOWEVENT_MOVED), std::nullopt},
        {released, std::nullopt},  // only a press acts
    };
    for (const Row& row : rows) {
        InputTranslator translator;
        const auto input = translator.translate(row.event, picture);
        // Rows with no command expect no input at all. The window event code is printed on failure
        // to name the row.
        if (!row.command) {
            EXPECT_FALSE(input) << row.event.window.event;
        } else {
            ASSERT_TRUE(input) << row.event.window.event;
            EXPECT_EQ(std::get<PreviewCommand>(*input), *row.command) << row.event.window.event;
        }
    }
}

// For each of Delete, Ctrl+Z and Ctrl+Shift+Z, the same translator gives nothing, then the command
// once set_keys_shown(true) is called, then nothing again after false. Space gives its command
// while the overlay is shown too. A viewer, made with true, gives no undo even with the keys
// shown.
TEST(InputTranslator, DeleteUndoAndRedoActOnlyWhileTheKeysAreShown) {
    const gl_toolkit::PixelRectangle picture{0, 0, 1280, 720};
    const std::pair<SDL_Event, PreviewCommand> rows[] = {
        {testing::key_press(SDLK_DELETE), PreviewCommand::delete_key},
        {testing::key_press(SDLK_z, KMOD_LCTRL), PreviewCommand::undo},
        {testing::key_press(SDLK_z, KMOD_LCTRL | KMOD_LSHIFT), PreviewCommand::redo},
    };
    for (const auto& [event, command] : rows) {
        InputTranslator translator;
        EXPECT_FALSE(translator.translate(event, picture)) << static_cast<int>(command);
        translator.set_keys_shown(true);
        const auto shown = translator.translate(event, picture);
        ASSERT_TRUE(shown) << static_cast<int>(command);
        EXPECT_EQ(std::get<PreviewCommand>(*shown), command);
        translator.set_keys_shown(false);
        EXPECT_FALSE(translator.translate(event, picture)) << static_cast<int>(command);
        // The other keys are the preview's whether the overlay is shown or not.
        translator.set_keys_shown(true);
        const auto space = translator.translate(testing::key_press(SDLK_SPACE), picture);
        ASSERT_TRUE(space);
        EXPECT_EQ(std::get<PreviewCommand>(*space), PreviewCommand::toggle_playing);
    }
    InputTranslator viewer(true);
    viewer.set_keys_shown(true);
    EXPECT_FALSE(viewer.translate(testing::key_press(SDLK_z, KMOD_LCTRL), picture));
}

// A translator made with true drops the play, seek, still, fullscreen, loop and overlay keys, the
// wheel, the button and pointer motion. It still turns Escape, Q and the window's close into quit.
TEST(InputTranslator, AViewerCanOnlyQuit) {
    InputTranslator viewer(true);
    const gl_toolkit::PixelRectangle picture{0, 0, 1280, 720};
    for (const SDL_Keycode key :
         {SDLK_SPACE, SDLK_RIGHT, SDLK_s, SDLK_f, SDLK_LEFTBRACKET, SDLK_k}) {
        EXPECT_FALSE(viewer.translate(testing::key_press(key), picture)) << SDL_GetKeyName(key);
    }
    EXPECT_FALSE(viewer.translate(testing::wheel_turn(1), picture));
    EXPECT_FALSE(viewer.translate(testing::left_button(SDL_MOUSEBUTTONDOWN, 5), picture));
    EXPECT_FALSE(viewer.translate(testing::pointer_motion(500), picture)) << "no scrubbing";
    for (const SDL_Keycode key : {SDLK_ESCAPE, SDLK_q}) {
        const auto input = viewer.translate(testing::key_press(key), picture);
        ASSERT_TRUE(input);
        EXPECT_EQ(std::get<PreviewCommand>(*input), PreviewCommand::quit);
    }
    const auto close = viewer.translate(window_event(SDL_WINDOWEVENT_CLOSE), picture);
    ASSERT_TRUE(close);
    EXPECT_EQ(std::get<PreviewCommand>(*close), PreviewCommand::quit);
}

// The 1920 x 1080 picture is scaled to fit inside the window whole. In a window taller than 16:9
// it takes the full width: 1000 x 1000 gives a height of 562.5, rounded to 563, with (1000 - 563)
// / 2 = 218.5 kept as 218 rows above. In a wider one it takes the full height: 1000 x 500 gives
// 888.9 columns, so 889, with 55 columns on the left.
TEST(Letterbox, KeepsThePictureShapeWithBarsWhereTheWindowDiffers) {
    struct Row {
        int window_width;
        int window_height;
        gl_toolkit::PixelRectangle expected;
    };
    // At 1281 x 720 the height fits, giving a width of 720 * 1920 / 1080 = 1280; the one spare
    // column, halved to 0.5, leaves x at 0 and the bar on the right.
    const std::vector<Row> rows = {
        {1280, 720, {0, 0, 1280, 720}},     // the same shape: no bar
        {1920, 1080, {0, 0, 1920, 1080}},   // its own size
        {1000, 1000, {0, 218, 1000, 563}},  // taller: bars above and below
        {2000, 720, {360, 0, 1280, 720}},   // wider: bars to the sides
        {1000, 500, {55, 0, 889, 500}},     // wider, 888.9 columns: rounded, not cut
        {1000, 1001, {0, 219, 1000, 563}},  // taller, 562.5 rows: rounded up
        {1281, 720, {0, 0, 1280, 720}},     // one column wider: the odd column is a bar
        {1, 1, {0, 0, 1, 1}},
        {0, 720, {0, 0, 0, 0}},
    };
    for (const Row& row : rows) {
        const gl_toolkit::PixelRectangle got =
            gl_toolkit::fit_keeping_aspect(1920, 1080, row.window_width, row.window_height);
        // std::tie compares all four fields at once, and the window's size is printed on failure.
        EXPECT_EQ(std::tie(got.x, got.y, got.width, got.height),
                  std::tie(row.expected.x, row.expected.y, row.expected.width, row.expected.height))
            << row.window_width << "x" << row.window_height;
    }
}

}  // namespace
}  // namespace brelvik::preview
