// The page's address: a still, a start, or the demo from 0; and what it refuses.
#include "page_request.hpp"

#include <gtest/gtest.h>

namespace brelvik::web {
namespace {

using Kind = PageRequest::Kind;

// An empty query or a lone "?" plays from 0. at= asks for a still and from= for a start. The
// leading "?" may be left out, 3600000 itself is accepted, and unknown keys or a bare key beside
// one known key are ignored.
TEST(PageRequest, ReadsAStillAStartOrNothing) {
    struct Row {
        const char* query;
        PageRequest request;
    };
    const Row rows[] = {
        {"", {Kind::play, 0.0f}},
        {"?", {Kind::play, 0.0f}},
        {"?at=20000", {Kind::still, 20000.0f}},
        {"at=1500", {Kind::still, 1500.0f}},
        {"?at=0", {Kind::still, 0.0f}},
        {"?from=29000", {Kind::play, 29000.0f}},
        {"?at=3600000", {Kind::still, 3600000.0f}},
        {"?utm_source=mail&at=12000&x", {Kind::still, 12000.0f}},
    };
    for (const Row& row : rows) {
        // The result is a variant holding either a PageRequest or a PageRequestError with a
        // description.
        const auto read = read_page_request(row.query);
        ASSERT_TRUE(std::holds_alternative<PageRequest>(read)) << row.query;
        EXPECT_EQ(std::get<PageRequest>(read), row.request) << row.query;
    }
}

// Each refusal names the key and quotes the raw value. Letters, an empty value, a key with no "=",
// a sign, a decimal point, anything above 3600000 and an eleven-digit number all get the same
// message. Two time keys in one query are refused, naming both in the order given.
TEST(PageRequest, RefusesWhatIsNotOneTimeInWholeMilliseconds) {
    struct Row {
        const char* query;
        const char* says;
    };
    const Row rows[] = {
        {"?at=abc", "?at= wants whole milliseconds from 0 to 3600000, not \"abc\""},
        {"?at=", "?at= wants whole milliseconds from 0 to 3600000, not \"\""},
        {"?at", "?at= wants whole milliseconds from 0 to 3600000, not \"\""},
        {"?at=-5", "?at= wants whole milliseconds from 0 to 3600000, not \"-5\""},
        {"?at=1.5", "?at= wants whole milliseconds from 0 to 3600000, not \"1.5\""},
        {"?from=3600001", "?from= wants whole milliseconds from 0 to 3600000, not \"3600001\""},
        {"?at=99999999999", "?at= wants whole milliseconds from 0 to 3600000, not \"99999999999\""},
        {"?at=5&at=6", "the address asks for ?at= and ?at=; give one of them, once"},
        {"?at=5&from=6", "the address asks for ?at= and ?from=; give one of them, once"},
    };
    for (const Row& row : rows) {
        const auto read = read_page_request(row.query);
        ASSERT_TRUE(std::holds_alternative<PageRequestError>(read)) << row.query;
        EXPECT_EQ(std::get<PageRequestError>(read).description, row.says) << row.query;
    }
}

}  // namespace
}  // namespace brelvik::web
