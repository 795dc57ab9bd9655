// The page's address: a still, a start, or the demo from 0; and what it refuses.
#include "playback/page_request.hpp"

#include <gtest/gtest.h>

namespace brelvik {
namespace {

using Kind = PageRequest::Kind;

// Each row pairs a query with the PageRequest it must read as. An empty or bare query plays from
// 0, ?at= asks for a still, and ?from= plays from its time, with foreign parameters around them
// ignored. full is a flag taking no value, 1 or yes; 0, no or false turn it off. In
// "?full&full=false" the later parameter decides.
TEST(PageRequest, ReadsAStillAStartOrNothing) {
    struct Row {
        const char* query;
        // The expected request is compared with == against what was read. Rows that give only a
        // kind and a time leave the third member, the full flag, to its default initialiser.
        PageRequest request;
    };
    // Percent escapes are decoded first and the time is then read as the capture reads --at:
    // leading zeros, a fraction and an exponent are all accepted. So "%32%30000" becomes "20000",
    // and "1%2E5e4" becomes "1.5e4", which is 15000 ms.
    const Row rows[] = {
        {"", {Kind::play, 0.0f}},
        {"?", {Kind::play, 0.0f}},
        {"?at=20000", {Kind::still, 20000.0f}},
        {"at=1500", {Kind::still, 1500.0f}},
        {"?at=0", {Kind::still, 0.0f}},
        {"?from=29000", {Kind::play, 29000.0f}},
        {"?at=3600000", {Kind::still, 3600000.0f}},
        {"?utm_source=mail&at=12000&x", {Kind::still, 12000.0f}},
        // The capture's reading of --at, after the address's own decoding.
        {"?at=1e3", {Kind::still, 1000.0f}},
        {"?at=29999.5", {Kind::still, 29999.5f}},
        {"?at=00020000", {Kind::still, 20000.0f}},
        {"?at=%32%30000", {Kind::still, 20000.0f}},
        {"?from=1%2E5e4", {Kind::play, 15000.0f}},
        {"?full", {Kind::play, 0.0f, true}},
        {"?full=", {Kind::play, 0.0f, true}},
        {"?from=2000&full=1", {Kind::play, 2000.0f, true}},
        {"?full=yes&at=5", {Kind::still, 5.0f, true}},
        // 0 is no, as it is written.
        {"?full=0", {Kind::play, 0.0f, false}},
        {"?from=2000&full=no", {Kind::play, 2000.0f, false}},
        {"?full&full=false", {Kind::play, 0.0f, false}},
        // A + is the exponent's sign that was typed, as the capture's --at 1e+3 reads it.
        {"?at=1e+3", {Kind::still, 1000.0f}},
    };
    // The ASSERT leaves the test at the first row that reads as an error, so std::get below never
    // meets the wrong alternative; every message names its query.
    for (const Row& row : rows) {
        const auto read = read_page_request(row.query);
        ASSERT_TRUE(std::holds_alternative<PageRequest>(read)) << row.query;
        EXPECT_EQ(std::get<PageRequest>(read), row.request) << row.query;
    }
}

// Each refused query maps to the exact text of its error. The quoted value is the decoded one
// ("%2B20000" shows as "+20000", "5%20s" as "5 s"), but the malformed escape "%3" is quoted as
// typed. A bare "?at" counts as an empty time, and any two time parameters are refused whatever
// their values.
TEST(PageRequest, RefusesWhatIsNotOneTime) {
    struct Row {
        const char* query;
        // The whole description expected, compared as a string, so wording and quoting are part of
        // what is checked.
        const char* says;
    };
    const Row rows[] = {
        {"?at=abc", "?at= wants a time from 0 to 3600000 ms (an hour), not \"abc\""},
        {"?at=", "?at= wants a time from 0 to 3600000 ms (an hour), not \"\""},
        {"?at", "?at= wants a time from 0 to 3600000 ms (an hour), not \"\""},
        {"?at=-5", "?at= wants a time from 0 to 3600000 ms (an hour), not \"-5\""},
        // A sign, typed or encoded, is not a time; the refusal quotes what was typed.
        {"?at=+20000", "?at= wants a time from 0 to 3600000 ms (an hour), not \"+20000\""},
        {"?at=+5", "?at= wants a time from 0 to 3600000 ms (an hour), not \"+5\""},
        {"?from=5+", "?from= wants a time from 0 to 3600000 ms (an hour), not \"5+\""},
        {"?at=%2B20000", "?at= wants a time from 0 to 3600000 ms (an hour), not \"+20000\""},
        {"?at=5%20s", "?at= wants a time from 0 to 3600000 ms (an hour), not \"5 s\""},
        {"?full=2", "?full takes no value, or 1 or 0 (yes or no), not \"2\""},
        {"?at=5&full=fast", "?full takes no value, or 1 or 0 (yes or no), not \"fast\""},
        {"?at=%3", "?at= wants a time from 0 to 3600000 ms (an hour), not \"%3\""},
        {"?from=3600001", "?from= wants a time from 0 to 3600000 ms (an hour), not \"3600001\""},
        {"?at=99999999999",
         "?at= wants a time from 0 to 3600000 ms (an hour), not \"99999999999\""},
        {"?at=5&at=6", "the address asks for ?at= and ?at=; give one of them, once"},
        {"?at=5&from=6", "the address asks for ?at= and ?from=; give one of them, once"},
    };
    for (const Row& row : rows) {
        const auto read = read_page_request(row.query);
        // Asserted first so that the description is only read from a result that holds an error.
        ASSERT_TRUE(std::holds_alternative<PageRequestError>(read)) << row.query;
        EXPECT_EQ(std::get<PageRequestError>(read).description, row.says) << row.query;
    }
}

}  // namespace
}  // namespace brelvik
