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

// A larger side is a typing slip: GL drivers cap textures and framebuffers about there.
inline constexpr int largest_picture_side = 16384;

// "WIDTHxHEIGHT" in whole pixels, each from 1 to largest_picture_side, or nothing.
std::optional<PictureSize> parse_picture_size(std::string_view text);

// What a --size option that parse_picture_size refused is told.
std::string picture_size_refusal(std::string_view text);

}  // namespace brelvik::command_line
