// What the page's address asks for: the demo played from a time, or the still of one moment.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "timeline.hpp"

namespace brelvik {

struct PageRequest {
    enum class Kind { play, still };
    Kind kind = Kind::play;
    // The still's time, or where playing starts.
    float ms = 0.0f;
    // ?full: every frame at 1920 x 1080, however slow; without it a slow machine plays with fewer
    // pixels, scaled up.
    bool full_size = false;
    bool operator==(const PageRequest&) const = default;
};

// Why the address cannot be shown: one line, for the page.
struct PageRequestError {
    std::string description;
};

// The query part of the address, with or without its "?": "at=MS" for the still of MS, paused;
// "from=MS" to play from MS; neither to play from 0; and "full" (no value, 1, yes or true; 0, no or
// false turn it off) beside any of them. MS is read as every requested time is (read_request_ms),
// after the percent-decoding of the address, where a + stays a +. Other parameters, which a host may add, are left alone; asking for both at= and
// from=, or for one twice, is an error.
std::variant<PageRequest, PageRequestError> read_page_request(std::string_view query);

}  // namespace brelvik
