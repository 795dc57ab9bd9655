// Reading the page's address.
#include "page_request.hpp"

#include <optional>

namespace brelvik::web {

namespace {

// Only 1 to 7 plain digits are accepted, with no sign or point, so the value stays below 10^7 and
// cannot overflow an int; the value is then capped at longest_request_ms. For example, "1500"
// gives 1500, while "-5" and "1.5" give nothing.
std::optional<int> whole_milliseconds(std::string_view text) {
    if (text.empty() || text.size() > 7) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > longest_request_ms) return std::nullopt;
    return value;
}

}  // namespace

std::variant<PageRequest, PageRequestError> read_page_request(std::string_view query) {
    if (!query.empty() && query.front() == '?') query.remove_prefix(1);
    PageRequest request;
    std::optional<std::string> given;
    while (!query.empty()) {
        // Pairs are separated by '&'; the last pair has none, and then query becomes empty.
        const std::size_t end = query.find('&');
        const std::string_view pair = query.substr(0, end);
        query = end == std::string_view::npos ? std::string_view() : query.substr(end + 1);
        const std::size_t equals = pair.find('=');
        const std::string_view key = pair.substr(0, equals);
        // Any other key is ignored.
        if (key != "at" && key != "from") continue;
        // A second at or from fails, even when it repeats the same key.
        if (given) {
            return PageRequestError{"the address asks for ?" + *given + "= and ?" +
                                    std::string(key) + "=; give one of them, once"};
        }
        given = std::string(key);
        const std::string_view value =
            equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1);
        const std::optional<int> ms = whole_milliseconds(value);
        if (!ms) {
            return PageRequestError{
                "?" + std::string(key) + "= wants whole milliseconds from 0 to " +
                std::to_string(longest_request_ms) + ", not \"" + std::string(value) + "\""};
        }
        // at asks for a still and from asks for play; a query with neither keeps the default
        // request.
        request.kind = key == "at" ? PageRequest::Kind::still : PageRequest::Kind::play;
        request.ms = static_cast<float>(*ms);
    }
    return request;
}

}  // namespace brelvik::web
