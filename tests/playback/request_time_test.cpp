// The one reading of a requested time, which the capture, the preview and the page share.
#include "playback/request_time.hpp"

#include <gtest/gtest.h>

namespace brelvik {
namespace {

TEST(RequestTime, ReadsDecimalMillisecondsWithinAnHour) {
    const std::pair<const char*, double> rows[] = {
        {"0", 0.0},           {"20000", 20000.0}, {"00020000", 20000.0},
        {"29999.5", 29999.5}, {"1e3", 1000.0},    {"1E+3", 1000.0},
        {"2.5e-1", 0.25},     {".5", 0.5},        {"3600000", 3600000.0},
        {"5.", 5.0},
    };
    for (const auto& [text, ms] : rows) {
        const auto read = read_request_ms(text);
        ASSERT_TRUE(read) << text;
        EXPECT_EQ(*read, ms) << text;
    }
}

TEST(RequestTime, RefusesSignsSpacesOtherNotationsAndTimesBeyondAnHour) {
    for (const char* text : {"", "+20000", "-0", "-5", " 5", "5 ", "0x10", "inf", "nan", "1e", "e3",
                             "1e20", "3600000.5", "1,5", "5ms", "1-3", "."}) {
        EXPECT_FALSE(read_request_ms(text)) << text;
    }
}

TEST(RequestTime, TheRefusalNamesWhatAskedAndWhatItGave) {
    struct Case {
        std::string given;
        const char* shown;
    };
    // Control bytes are quoted, so a NUL or a line end can neither cut the line nor leave its
    // quote open.
    const Case cases[] = {
        {"soon", "\"soon\""},
        {std::string("5\0" "00", 4), "\"5\\000\""},
        {"a\nb", "\"a\\nb\""},
        {"say \"x\"", "\"say \\\"x\\\"\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(request_ms_refusal("--at", c.given),
                  std::string("--at wants a time from 0 to 3600000 ms (an hour), not ") + c.shown);
    }
}

}  // namespace
}  // namespace brelvik
