// Parsing of the tools' shared option values.
#include "command_line/option_values.hpp"

#include <charconv>
#include <cmath>

namespace brelvik::command_line {

std::optional<double> parse_number(std::string_view text) {
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<PictureSize> parse_picture_size(std::string_view text) {
    const auto x = text.find('x');
    if (x == std::string_view::npos) return std::nullopt;
    const auto width = parse_number(text.substr(0, x));
    const auto height = parse_number(text.substr(x + 1));
    const auto whole_side = [](const std::optional<double>& side) {
        return side && *side >= 1 && *side <= 16384 && *side == std::floor(*side);
    };
    if (!whole_side(width) || !whole_side(height)) return std::nullopt;
    return PictureSize{static_cast<int>(*width), static_cast<int>(*height)};
}

std::string picture_size_refusal(std::string_view text) {
    return "--size wants WIDTHxHEIGHT in whole pixels, for instance 1280x720, not " +
           std::string(text);
}

}  // namespace brelvik::command_line
