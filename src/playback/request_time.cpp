// Reading a requested time.
#include "playback/request_time.hpp"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "diagnostics/quoted_text.hpp"

namespace brelvik {

std::optional<double> read_request_ms(std::string_view text) {
    // The characters are checked first: strtod alone would also take spaces, signs, hexadecimal,
    // "inf" and "nan".
    if (text.empty() ||
        !(std::isdigit(static_cast<unsigned char>(text.front())) != 0 || text.front() == '.')) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool exponent_sign =
            (c == '-' || c == '+') && i > 0 && (text[i - 1] == 'e' || text[i - 1] == 'E');
        if (std::isdigit(static_cast<unsigned char>(c)) == 0 && c != '.' && c != 'e' && c != 'E' &&
            !exponent_sign) {
            return std::nullopt;
        }
    }
    const std::string copy(text);
    char* end = nullptr;
    const double value = std::strtod(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size() || !std::isfinite(value) || value < 0.0 ||
        value > longest_request_ms) {
        return std::nullopt;
    }
    return value;
}

std::string request_ms_refusal(std::string_view what, std::string_view value) {
    // Quoted as the demo quotes its errors, so that a NUL or a line end cannot cut the line short.
    return std::string(what) + " wants a time from 0 to " + std::to_string(longest_request_ms) +
           " ms (an hour), not " + quoted_text(value);
}

}  // namespace brelvik
