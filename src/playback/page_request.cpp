// Reading the page's address.
#include "playback/page_request.hpp"

#include <optional>

#include "playback/request_time.hpp"

namespace brelvik {

namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A query value as it was typed: %XX is the byte XX, which the browser wrote for what it does not
// send as it is. A + stays a +, as typed: read as a space, a refusal would quote what nobody wrote.
// A broken escape stays as it is, for the time's reading to refuse.
std::string decoded(std::string_view value) {
    std::string text;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '%' && i + 2 < value.size() && hex_digit(value[i + 1]) >= 0 &&
            hex_digit(value[i + 2]) >= 0) {
            text += static_cast<char>(hex_digit(value[i + 1]) * 16 + hex_digit(value[i + 2]));
            i += 2;
        } else {
            text += value[i];
        }
    }
    return text;
}

}  // namespace

std::variant<PageRequest, PageRequestError> read_page_request(std::string_view query) {
    if (!query.empty() && query.front() == '?') query.remove_prefix(1);
    PageRequest request;
    std::optional<std::string> given;
    while (!query.empty()) {
        const std::size_t end = query.find('&');
        const std::string_view pair = query.substr(0, end);
        query = end == std::string_view::npos ? std::string_view() : query.substr(end + 1);
        const std::size_t equals = pair.find('=');
        const std::string_view key = pair.substr(0, equals);
        if (key == "full") {
            // ?full=0 reads as no, as a viewer who writes it means.
            const std::string value = decoded(
                equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1));
            if (value.empty() || value == "1" || value == "yes" || value == "true") {
                request.full_size = true;
            } else if (value == "0" || value == "no" || value == "false") {
                request.full_size = false;
            } else {
                return PageRequestError{"?full takes no value, or 1 or 0 (yes or no), not \"" +
                                        value + "\""};
            }
            continue;
        }
        if (key != "at" && key != "from") continue;
        if (given) {
            return PageRequestError{"the address asks for ?" + *given + "= and ?" +
                                    std::string(key) + "=; give one of them, once"};
        }
        given = std::string(key);
        const std::string value = decoded(
            equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1));
        const std::optional<double> ms = read_request_ms(value);
        if (!ms) return PageRequestError{request_ms_refusal("?" + std::string(key) + "=", value)};
        request.kind = key == "at" ? PageRequest::Kind::still : PageRequest::Kind::play;
        request.ms = static_cast<float>(*ms);
    }
    return request;
}

}  // namespace brelvik
