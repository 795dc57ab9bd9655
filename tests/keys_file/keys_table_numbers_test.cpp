// The build's keys table compiles every form of number a keys file may write (an exponent, a whole
// number, a negative zero) into the very float the tools read from the same file.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "keys_file/keys_file.hpp"
#include "support/temporary_directory.hpp"
#include "tavolune/number_forms_table.hpp"

namespace brelvik::tavolune {
namespace {

std::uint32_t bits(float number) { return std::bit_cast<std::uint32_t>(number); }

TEST(KeysTableNumbers, EachFormOfNumberIsTheFloatTheToolsRead) {
    const auto parsed =
        keys_file::parse_keys(testing::read_file(BRELVIK_SOURCE_DIR "/tests/keys_file/number_forms.keys"));
    ASSERT_TRUE(std::holds_alternative<FractalsKeys>(parsed)) << std::get<keys_file::KeysError>(parsed).reason;
    const FractalsKeys& read = std::get<FractalsKeys>(parsed);
    for (std::size_t t = 0; t < read.tracks.size(); ++t) {
        const auto& built = built_in_fractals_keys::tracks[t];
        ASSERT_EQ(built.input, read.tracks[t].input) << t;
        ASSERT_EQ(built.keys.size(), read.tracks[t].keys.size()) << t;
        for (std::size_t i = 0; i < built.keys.size(); ++i) {
            SCOPED_TRACE(std::to_string(t) + ", key " + std::to_string(i));
            EXPECT_EQ(bits(built.keys[i].time), bits(read.tracks[t].keys[i].time));
            EXPECT_EQ(bits(built.keys[i].value), bits(read.tracks[t].keys[i].value));
            EXPECT_EQ(built.keys[i].curve, read.tracks[t].keys[i].curve);
        }
    }
    // The forms themselves, so that a reader and a table wrong alike are caught too.
    const auto& first = built_in_fractals_keys::juliaXunit;
    EXPECT_EQ(first[0].value, static_cast<float>(1e20));
    EXPECT_EQ(first[1].time, 2500.0f);
    EXPECT_EQ(first[1].value, static_cast<float>(1e-5));
    EXPECT_EQ(first[2].value, 5.0f);
    EXPECT_EQ(first[3].time, 5500.0f);
    EXPECT_EQ(first[3].value, 0.0f);
    EXPECT_EQ(first[4].value, 1000.0f);
    EXPECT_EQ(first[5].value, static_cast<float>(-2.5e-3));
}

}  // namespace
}  // namespace brelvik::tavolune
