// Ill-formed UTF-8 in info logs: one U+FFFD per maximal subpart.
#include "gl_toolkit/utf8_repair.hpp"

#include <gtest/gtest.h>

namespace brelvik::gl_toolkit {
namespace {

constexpr const char* fffd = "\xEF\xBF\xBD";

std::string replacements(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += fffd;
    return text;
}

TEST(Utf8Repair, EachMaximalSubpartBecomesOneReplacementCharacter) {
    struct Case {
        std::string input;
        std::string expected;
    };
    const Case cases[] = {
        {"plain ascii", "plain ascii"},
        {"\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8C\x88",
         "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8C\x88"},
        // An overlong lead byte starts no sequence: it and its continuation are one each.
        {"\xC0\x80", replacements(2)},
        // Overlong forms of three and four bytes: E0 allows only A0..BF next, F0 only 90..BF.
        {"\xE0\x80\x80", replacements(3)},
        {"\xF0\x80\x80\x80", replacements(4)},
        // A surrogate: ED allows only 80..9F next, so each of the three bytes stands alone.
        {"\xED\xA0\x80", replacements(3)},
        // Above U+10FFFF: F4 allows only 80..8F next.
        {"\xF4\x90\x80\x80", replacements(4)},
        // A truncated sequence at the end is one subpart.
        {"a\xE2\x82", "a" + replacements(1)},
        // A truncated sequence before another character.
        {"\xE2\x82z", replacements(1) + "z"},
        {"\xF0\x9F\x8C", replacements(1)},
        {"\xFF\xFE", replacements(2)},
        {"lone \x80 continuation", "lone " + replacements(1) + " continuation"},
        {std::string("nul\0kept", 8), std::string("nul\0kept", 8)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(with_replacement_characters(c.input), c.expected)
            << ::testing::PrintToString(c.input);
    }
}

}  // namespace
}  // namespace brelvik::gl_toolkit
