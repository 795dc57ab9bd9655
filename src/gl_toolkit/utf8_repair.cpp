// Replacement of ill-formed UTF-8 per maximal subpart (Unicode, table 3-7 of well-formed
// sequences).
#include "gl_toolkit/utf8_repair.hpp"

namespace brelvik::gl_toolkit {

namespace {

constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

struct LeadByte {
    std::size_t length;  // of the whole sequence; 0 for a byte that never starts one
    unsigned char second_low;
    unsigned char second_high;
};

// The second byte's range depends on the lead byte: it is what rules out overlong forms,
// surrogates and code points above U+10FFFF.
LeadByte lead_byte(unsigned char byte) {
    if (byte >= 0xC2 && byte <= 0xDF) return {2, 0x80, 0xBF};
    if (byte == 0xE0) return {3, 0xA0, 0xBF};
    if (byte == 0xED) return {3, 0x80, 0x9F};
    if (byte >= 0xE1 && byte <= 0xEF) return {3, 0x80, 0xBF};
    if (byte == 0xF0) return {4, 0x90, 0xBF};
    if (byte >= 0xF1 && byte <= 0xF3) return {4, 0x80, 0xBF};
    if (byte == 0xF4) return {4, 0x80, 0x8F};
    return {0, 0, 0};
}

}  // namespace

std::string with_replacement_characters(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            out += static_cast<char>(byte);
            ++i;
            continue;
        }
        const LeadByte lead = lead_byte(byte);
        // How many bytes from i on form the start of a well-formed sequence.
        std::size_t valid = lead.length == 0 ? 0 : 1;
        while (valid > 0 && valid < lead.length && i + valid < text.size()) {
            const auto next = static_cast<unsigned char>(text[i + valid]);
            const unsigned char low = valid == 1 ? lead.second_low : 0x80;
            const unsigned char high = valid == 1 ? lead.second_high : 0xBF;
            if (next < low || next > high) break;
            ++valid;
        }
        if (lead.length != 0 && valid == lead.length) {
            out.append(text.substr(i, valid));
            i += valid;
        } else {
            out += replacement_character;
            i += valid == 0 ? 1 : valid;
        }
    }
    return out;
}

}  // namespace brelvik::gl_toolkit
