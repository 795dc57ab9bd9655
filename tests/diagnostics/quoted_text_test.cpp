// Escaping of error texts in fatal reports.
#include "diagnostics/quoted_text.hpp"

#include <gtest/gtest.h>

namespace brelvik {
namespace {

TEST(QuotedText, EscapesControlCharactersQuotesAndBackslashes) {
    struct Case {
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {"", R"("")"},
        {"plain text", R"("plain text")"},
        {"0:1(2): error: syntax\n", R"("0:1(2): error: syntax\n")"},
        {std::string("log\0 ", 5), R"("log\0 ")"},
        {"tab\there\rback", R"("tab\there\rback")"},
        {"say \"hi\" \\ there", R"("say \"hi\" \\ there")"},
        {"\x1b[31mred", R"("\u{1b}[31mred")"},
        {"\x7f", R"("\u{7f}")"},
        {"\xc2\x85", R"("\u{85}")"},
        {"caf\xc3\xa9 \xef\xbf\xbd", "\"caf\xc3\xa9 \xef\xbf\xbd\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(quoted_text(c.text), c.expected);
    }
}

}  // namespace
}  // namespace brelvik
