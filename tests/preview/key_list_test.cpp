// The one key list: every key of it does what it says, and --help and the manual page give all of
// it.
#include "preview/key_list.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "preview/keyboard_map.hpp"
#include "preview/preview_options.hpp"
#include "support/temporary_directory.hpp"

namespace brelvik::preview {
namespace {

// One key press: the SDL keycode, the modifier mask held with it, and the command that
// keyboard_command must turn them into.
struct Pressed {
    SDL_Keycode key;
    Uint16 modifiers;
    PreviewCommand command;
};

// The table is keyed by each list entry's keys text exactly as written, such as "Left, Right".
// Every list entry must find a row, every press in that row must map to its command, and the sizes
// must match. So a key added to the list without a row fails, and so does a row left behind for a
// key the list dropped.
TEST(KeyList, EachKeyOfItDoesWhatItSays) {
    // The list's keys as pressed; the pointer's gestures are the translator's and the overlay's.
    const std::map<std::string, std::vector<Pressed>> pressed = {
        {"Space", {{SDLK_SPACE, KMOD_NONE, PreviewCommand::toggle_playing}}},
        {"Left, Right",
         {{SDLK_LEFT, KMOD_NONE, PreviewCommand::back_second},
          {SDLK_RIGHT, KMOD_NONE, PreviewCommand::forward_second}}},
        {"Shift+Left, Shift+Right",
         {{SDLK_LEFT, KMOD_SHIFT, PreviewCommand::back_frame},
          {SDLK_RIGHT, KMOD_SHIFT, PreviewCommand::forward_frame}}},
        {"Home", {{SDLK_HOME, KMOD_NONE, PreviewCommand::to_start}}},
        {"1, 2",
         {{SDLK_1, KMOD_NONE, PreviewCommand::to_balls},
          {SDLK_2, KMOD_NONE, PreviewCommand::to_fractals}}},
        {"Up, Down",
         {{SDLK_UP, KMOD_NONE, PreviewCommand::faster},
          {SDLK_DOWN, KMOD_NONE, PreviewCommand::slower}}},
        {"S", {{SDLK_s, KMOD_NONE, PreviewCommand::save_still}}},
        {"[, ]",
         {{SDLK_LEFTBRACKET, KMOD_NONE, PreviewCommand::loop_start},
          {SDLK_RIGHTBRACKET, KMOD_NONE, PreviewCommand::loop_end}}},
        {"\\", {{SDLK_BACKSLASH, KMOD_NONE, PreviewCommand::clear_loop}}},
        {"R", {{SDLK_r, KMOD_NONE, PreviewCommand::record_take}}},
        {"F, F11",
         {{SDLK_f, KMOD_NONE, PreviewCommand::toggle_fullscreen},
          {SDLK_F11, KMOD_NONE, PreviewCommand::toggle_fullscreen}}},
        {"K", {{SDLK_k, KMOD_NONE, PreviewCommand::toggle_keys}}},
        {"Delete", {{SDLK_DELETE, KMOD_NONE, PreviewCommand::delete_key}}},
        {"Ctrl+C, Ctrl+X",
         {{SDLK_c, KMOD_CTRL, PreviewCommand::copy_keys},
          {SDLK_x, KMOD_CTRL, PreviewCommand::cut_keys}}},
        {"Ctrl+V", {{SDLK_v, KMOD_CTRL, PreviewCommand::paste_keys}}},
        {"Ctrl+Left, Ctrl+Right",
         {{SDLK_LEFT, KMOD_CTRL, PreviewCommand::keys_back},
          {SDLK_RIGHT, KMOD_CTRL, PreviewCommand::keys_on}}},
        {"Ctrl+Shift+Left, Ctrl+Shift+Right",
         {{SDLK_LEFT, KMOD_CTRL | KMOD_SHIFT, PreviewCommand::keys_beat_back},
          {SDLK_RIGHT, KMOD_CTRL | KMOD_SHIFT, PreviewCommand::keys_beat_on}}},
        {"Ctrl+Z", {{SDLK_z, KMOD_CTRL, PreviewCommand::undo}}},
        {"Ctrl+Shift+Z", {{SDLK_z, KMOD_CTRL | KMOD_SHIFT, PreviewCommand::redo}}},
        {"H", {{SDLK_h, KMOD_NONE, PreviewCommand::toggle_figures}}},
        {"F1, ?",
         {{SDLK_F1, KMOD_NONE, PreviewCommand::toggle_help},
          {SDLK_SLASH, KMOD_SHIFT, PreviewCommand::toggle_help}}},
        {"Escape, Q",
         {{SDLK_ESCAPE, KMOD_NONE, PreviewCommand::quit},
          {SDLK_q, KMOD_NONE, PreviewCommand::quit}}},
        {"drag", {}},
        {"Shift+drag", {}},
        {"Ctrl+drag", {}},
        {"click, Shift+click", {}},
        {"wheel", {}},
        {"double-click", {}},
        {"drag on the axis", {}},
    };
    // Lookup is by exact text, so an entry spelled differently from its row, even by a space, is
    // reported as a key no row presses.
    for (const KeyHelp& key : preview_key_list()) {
        const std::string keys(key.keys);
        const auto found = pressed.find(keys);
        ASSERT_NE(found, pressed.end()) << keys << ": a key of the list that no row presses";
        // The pointer's gesture rows hold no presses, so for them only their presence in the list
        // is checked.
        for (const Pressed& press : found->second) {
            EXPECT_EQ(keyboard_command(press.key, press.modifiers), press.command) << keys;
        }
    }
    // Every list entry was found above, so equal sizes leave the table no row the list lacks, as
    // long as the list's keys texts are distinct.
    EXPECT_EQ(preview_key_list().size(), pressed.size());
}

// The manual page's text with its escapes read: "\-" a hyphen, "\e" a backslash.
std::string manual_text() {
    // BRELVIK_SOURCE_DIR names the source tree, so the page is read from the sources the package
    // is built from.
    const std::filesystem::path path =
        std::filesystem::path(BRELVIK_SOURCE_DIR) / "packaging" / "linux" / "brelvik-preview.1";
    const std::string page = testing::read_file(path);
    std::string text;
    // Only "\-" and "\e" are undone, each consuming its backslash and the character after it. Any
    // other backslash is kept, and a backslash as the last character is copied unchanged because
    // of the i + 1 bound. For example, the key "\" written as "\e" in the page reads back as "\".
    for (std::size_t i = 0; i < page.size(); ++i) {
        if (page[i] == '\\' && i + 1 < page.size() && (page[i + 1] == '-' || page[i + 1] == 'e')) {
            text += page[i + 1] == '-' ? '-' : '\\';
            ++i;
        } else {
            text += page[i];
        }
    }
    return text;
}

// Every list entry's keys and meaning must appear somewhere in the --help text. In the manual page
// they must appear as a ".B keys" line followed directly by the meaning on the next line, the
// troff form of a bold term over its description.
TEST(KeyList, HelpAndTheManualPageGiveEveryKeyWithItsMeaning) {
    const std::string manual = manual_text();
    for (const KeyHelp& key : preview_key_list()) {
        const std::string keys(key.keys);
        const std::string meaning(key.meaning);
        EXPECT_NE(preview_usage.find(keys), std::string::npos) << keys;
        EXPECT_NE(preview_usage.find(meaning), std::string::npos) << meaning;
        EXPECT_NE(manual.find(".B " + keys + "\n" + meaning + "\n"), std::string::npos) << keys;
    }
    // The options are only checked to be present somewhere in both texts, not for their layout.
    for (const char* option : {"--init", "--shaders", "--full-size", "--watch", "--at"}) {
        EXPECT_NE(preview_usage.find(option), std::string::npos) << option;
        EXPECT_NE(manual.find(option), std::string::npos) << option;
    }
}

}  // namespace
}  // namespace brelvik::preview
