// The fractals' keys file read at run time, by the tools and the page; the demo builds it in.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "tavolune/fractals_keys.hpp"
#include "tavolune/shader_folder.hpp"

namespace brelvik::keys_file {

// Why a keys text is refused: the line it names (1 when the text has no better place) and what is
// wrong, in words.
struct KeysError {
    int line = 1;
    std::string reason;
    bool operator==(const KeysError&) const = default;
};

using ParsedKeys = std::variant<tavolune::FractalsKeys, KeysError>;

// By the rules the build holds the file to: JSON, version 1, the five tracks and no other, each on
// "time" or "cycle", keys with times strictly increasing, known curves, numbers below 1e38.
ParsedKeys parse_keys(std::string_view text);

// The folder's keys, or one line naming the file, the line and the reason. A folder without a keys
// file drives the scene with the keys the demo was built with.
std::variant<tavolune::FractalsKeys, std::string> read_keys(const tavolune::ShaderFolder& folder);

}  // namespace brelvik::keys_file
