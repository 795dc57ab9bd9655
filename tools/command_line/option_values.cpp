// Parsing of the tools' shared option values.
#include "command_line/option_values.hpp"

#include <charconv>
#include <cmath>
#include <utility>

namespace brelvik::command_line {

std::optional<double> parse_number(std::string_view text) {
    double value = 0.0;
    // The whole text must parse, with no spaces or leading '+'; "inf" and "nan" parse but are
    // refused by the isfinite check.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

namespace {

// Both sides as whole numbers, whatever their size, or nothing.
std::optional<std::pair<double, double>> whole_sides(std::string_view text) {
    // The split is at the first 'x': "1280x720" gives 1280 and 720.
    const auto x = text.find('x');
    if (x == std::string_view::npos) return std::nullopt;
    const auto width = parse_number(text.substr(0, x));
    const auto height = parse_number(text.substr(x + 1));
    const auto whole = [](const std::optional<double>& side) {
        // 1280 passes and 12.5 fails; "1e3" is 1000 and passes.
        return side && *side == std::floor(*side);
    };
    if (!whole(width) || !whole(height)) return std::nullopt;
    return std::pair{*width, *height};
}

// The bounds are checked on the double, before the cast to int, so a huge side is refused instead
// of overflowing the cast.
bool within_bounds(double side) { return side >= 1 && side <= largest_picture_side; }

}  // namespace

std::optional<PictureSize> parse_picture_size(std::string_view text) {
    const auto sides = whole_sides(text);
    if (!sides || !within_bounds(sides->first) || !within_bounds(sides->second))
        return std::nullopt;
    return PictureSize{static_cast<int>(sides->first), static_cast<int>(sides->second)};
}

std::string picture_size_refusal(std::string_view text) {
    const std::string bound = std::to_string(largest_picture_side);
    // Whole pixels out of bounds are told the bounds, not the form they already have.
    if (whole_sides(text))
        return "--size wants each side from 1 to " + bound + " pixels, not " + std::string(text);
    return "--size wants WIDTHxHEIGHT in whole pixels, each side from 1 to " + bound +
           ", for instance 1280x720, not " + std::string(text);
}

}  // namespace brelvik::command_line
