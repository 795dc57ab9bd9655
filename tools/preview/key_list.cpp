// The preview's keys, each with its meaning.
#include "preview/key_list.hpp"

#include <algorithm>
#include <array>

namespace brelvik::preview {

namespace {

// The count in the type must match the rows: more rows fail to compile, and fewer leave empty rows
// at the end that the list and the text would show.
constexpr std::array<KeyHelp, 29> key_list = {{
    {"Space", "play or pause"},
    {"Left, Right", "one second back or on"},
    {"Shift+Left, Shift+Right", "one frame at 60 Hz back or on"},
    {"Home", "the start"},
    {"1, 2", "the balls, the fractals"},
    {"Up, Down", "speed x2, /2 (0.25 to 4)"},
    {"S", "writes the capture's still of the time shown"},
    {"[, ]", "the loop's start, its end"},
    {"\\", "no loop"},
    {"R", "writes the loop as a video beside the shaders (again: abandons it)"},
    {"F, F11", "fullscreen or back"},
    {"K", "the keys overlay: the tracks of the scene under the playhead"},
    {"Delete", "removes the keys chosen on the keys overlay"},
    {"Ctrl+C, Ctrl+X", "copies the keys chosen, cuts them"},
    {"Ctrl+V", "pastes them at the time shown, onto the track last clicked"},
    {"Ctrl+Left, Ctrl+Right", "moves the keys chosen one frame at 60 Hz"},
    {"Ctrl+Shift+Left, Ctrl+Shift+Right", "moves them one beat of the music"},
    {"Ctrl+Z", "undoes the last edit of the keys"},
    {"Ctrl+Shift+Z", "redoes it"},
    {"H", "frame rate, drawing size, frame-time graph"},
    {"F1, ?", "this key list"},
    {"Escape, Q", "quit"},
    {"drag", "across the picture scrubs; on the keys overlay, moves the keys chosen"},
    {"Shift+drag", "on the keys overlay, moves them a tenth as far"},
    {"Ctrl+drag", "places keys off the beat grid, which they snap to"},
    {"click, Shift+click", "on a key chooses it, adds it or takes it out; off the keys a box"},
    {"wheel", "steps frames; on the keys overlay zooms its time, Shift+wheel scrolls"},
    {"double-click", "on a track of the keys overlay adds a key; a click on its axis seeks"},
    {"drag on the axis", "at the loop's ends or its band moves them"},
}};

}  // namespace

// The span views the static array, so it stays valid for the whole run.
std::span<const KeyHelp> preview_key_list() { return key_list; }

// Two passes: the first finds the widest keys column, the second pads each row's keys to it, so
// every meaning starts at the same column.
std::string key_list_text(int indent) {
    std::size_t width = 0;
    for (const KeyHelp& key : key_list) width = std::max(width, key.keys.size());
    std::string text;
    for (const KeyHelp& key : key_list) {
        text += std::string(static_cast<std::size_t>(indent), ' ');
        text += key.keys;
        // Never negative, as width is the largest size: with the widest keys 33 characters,
        // "Space" gets 30 spaces, and every meaning starts at indent + 35.
        text += std::string(width + 2 - key.keys.size(), ' ');
        text += key.meaning;
        text += '\n';
    }
    return text;
}

}  // namespace brelvik::preview
