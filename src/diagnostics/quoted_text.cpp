// Escaping of error texts for fatal reports.
#include "diagnostics/quoted_text.hpp"

#include <cstdio>

namespace brelvik {

namespace {

void append_code_point_escape(std::string& out, unsigned code_point) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "\\u{%x}", code_point);
    out += digits;
}

}  // namespace

std::string quoted_text(std::string_view text) {
    std::string out;
    // Two bytes are for the quotes; escapes only make the result grow past this.
    out.reserve(text.size() + 2);
    out += '"';
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        switch (byte) {
            case '\n':
                out += "\\n";
                continue;
            case '\t':
                out += "\\t";
                continue;
            case '\r':
                out += "\\r";
                continue;
            case '\0':
                out += "\\0";
                continue;
            case '"':
                out += "\\\"";
                continue;
            case '\\':
                out += "\\\\";
                continue;
            default:
                break;
        }
        if (byte < 0x20 || byte == 0x7f) {
            append_code_point_escape(out, byte);
        } else if (byte == 0xc2 && i + 1 < text.size() &&
                   static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
            // U+0080..U+009F, the C1 controls, are two bytes in UTF-8.
            append_code_point_escape(out, static_cast<unsigned char>(text[i + 1]));
            // Skips the continuation byte, which the escape has already written.
            ++i;
        } else {
            // Every other byte is copied as it is, including bytes of 0x80 and above outside a C1
            // pair, so multibyte characters and invalid bytes both stay intact.
            out += static_cast<char>(byte);
        }
    }
    out += '"';
    return out;
}

}  // namespace brelvik
