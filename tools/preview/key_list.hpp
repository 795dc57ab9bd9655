// Every key of the preview and what it does: the one list that --help, the window's key list and
// the manual page give.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace brelvik::preview {

struct KeyHelp {
    std::string_view keys;
    std::string_view meaning;
};

// In the order a newcomer needs them; the pointer's gestures last.
std::span<const KeyHelp> preview_key_list();

// The list as lines for a terminal: the keys in a column, indented by indent.
std::string key_list_text(int indent);

}  // namespace brelvik::preview
