// The preview's command line, keys and window events, and where the picture goes in the window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "letterbox.hpp"
#include "preview_keys.hpp"
#include "preview_options.hpp"
#include "preview_window.hpp"

namespace brelvik::preview {
namespace {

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
}

TEST(PreviewOptions, RefusesWhatItCannotDo) {
    const std::vector<std::vector<std::string>> refused = {
        {"--at"},          {"--at", "-1"},         {"--at", "30000"},   {"--at", "soon"},
        {"--size", "640"}, {"--size", "0x360"},    {"--size", "1.5x2"}, {"--fps", "60"},
        {"--size", "x"},   {"--size", "640x360x2"}};
    for (const auto& arguments : refused) {
        EXPECT_TRUE(std::holds_alternative<PreviewOptionsError>(parse_preview_options(arguments)))
            << arguments[0] << " " << (arguments.size() > 1 ? arguments[1] : "");
    }
}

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
        {SDLK_ESCAPE, KMOD_NONE, PreviewCommand::quit},
        {SDLK_q, KMOD_NONE, PreviewCommand::quit},
        {SDLK_a, KMOD_NONE, std::nullopt},
        {SDLK_3, KMOD_NONE, std::nullopt},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(command_for_key(row.key, row.modifiers), row.command) << SDL_GetKeyName(row.key);
    }
}

TEST(PreviewKeys, TheWindowsCloseRequestQuitsAndALostPictureIsShownAgain) {
    const auto event = [](Uint32 type, Uint8 window_event = 0) {
        SDL_Event made{};
        made.type = type;
        made.window.event = window_event;
        return made;
    };
    EXPECT_EQ(PreviewWindow::command_for(event(SDL_WINDOWEVENT, SDL_WINDOWEVENT_CLOSE)),
              PreviewCommand::quit);
    EXPECT_EQ(PreviewWindow::command_for(event(SDL_QUIT)), PreviewCommand::quit);
    EXPECT_EQ(PreviewWindow::command_for(event(SDL_WINDOWEVENT, SDL_WINDOWEVENT_SIZE_CHANGED)),
              PreviewCommand::repaint);
    SDL_Event released{};
    released.type = SDL_KEYUP;
    released.key.keysym.sym = SDLK_ESCAPE;
    EXPECT_EQ(PreviewWindow::command_for(released), std::nullopt) << "only a press acts";
}

TEST(Letterbox, KeepsThePictureShapeWithBarsWhereTheWindowDiffers) {
    struct Row {
        int window_width;
        int window_height;
        PixelRectangle expected;
    };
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
        const PixelRectangle got =
            fit_keeping_aspect(1920, 1080, row.window_width, row.window_height);
        EXPECT_EQ(std::tie(got.x, got.y, got.width, got.height),
                  std::tie(row.expected.x, row.expected.y, row.expected.width, row.expected.height))
            << row.window_width << "x" << row.window_height;
    }
}

}  // namespace
}  // namespace brelvik::preview
