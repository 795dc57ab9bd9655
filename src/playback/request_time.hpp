// A time as a still, a capture or the page asks for it: the one reading of its text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "timeline.hpp"

namespace brelvik {

// Milliseconds written as a decimal number: digits with an optional point and exponent ("20000",
// "29999.5", "1e3", "00020000"), no sign and no spaces, from 0 to longest_request_ms; or nothing.
std::optional<double> read_request_ms(std::string_view text);

// What a request that read_request_ms refused is told, as "what wants ..., not value".
std::string request_ms_refusal(std::string_view what, std::string_view value);

}  // namespace brelvik
