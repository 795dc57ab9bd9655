// The command-line values that the tools share: numbers and picture sizes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace brelvik::command_line {

struct PictureSize {
    int width;
    int height;
};

// The whole text as a finite number, or nothing.
std::optional<double> parse_number(std::string_view text);

// "WIDTHxHEIGHT" in whole pixels, each from 1 to 16384, or nothing.
std::optional<PictureSize> parse_picture_size(std::string_view text);

// What a --size option that parse_picture_size refused is told.
std::string picture_size_refusal(std::string_view text);

}  // namespace brelvik::command_line
