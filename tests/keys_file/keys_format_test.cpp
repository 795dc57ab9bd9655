// The keys file as written: the shipped file's own bytes, one text for the same keys, and every
// number read back as the very float it was.
#include "keys_file/keys_format.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <random>

#include "keys_file/keys_texts.hpp"
#include "support/temporary_directory.hpp"

namespace brelvik::keys_file {
namespace {

using tavolune::Curve;
using tavolune::FractalsKeys;
using tavolune::Key;

// The bits, so that a zero of the other sign or a neighbouring float shows.
std::vector<std::uint32_t> bits_of(const FractalsKeys& keys) {
    // Inputs and curves go in as their enum numbers and times and values as raw float bits, one
    // flat list for all tracks in order. Two keysets compare equal here only if every field
    // matches bit for bit.
    std::vector<std::uint32_t> bits;
    for (const auto& track : keys.tracks) {
        bits.push_back(static_cast<std::uint32_t>(track.input));
        for (const Key& key : track.keys) {
            bits.push_back(std::bit_cast<std::uint32_t>(key.time));
            bits.push_back(std::bit_cast<std::uint32_t>(key.value));
            bits.push_back(static_cast<std::uint32_t>(key.curve));
        }
    }
    return bits;
}

// The file is reached by two routes: reading the shipped text and writing it again, and writing
// the built-in keys directly. Both must give the file's exact bytes, so the built-in keys and the
// shipped file hold the same keys.
TEST(KeysFormat, TheShippedKeysAreWrittenAsTheShippedFileByteForByte) {
    EXPECT_EQ(format_keys(parsed_keys(shipped_keys_text())), shipped_keys_text());
    EXPECT_EQ(format_keys(FractalsKeys::built_in()), shipped_keys_text());
}

TEST(KeysFormat, TheSameKeysGiveTheSameBytesHoweverTheyWereMade) {
    FractalsKeys keys = FractalsKeys::built_in();
    // The extra key makes a text that differs from the shipped one, so the checks below are about
    // the writer and not about one stored file.
    keys.tracks[2].keys.push_back({250.5f, 0.1f, Curve::linear});
    const std::string text = format_keys(keys);
    // A copy of the keys writes the same text as the keys it was copied from.
    EXPECT_EQ(format_keys(FractalsKeys(keys)), text);
    EXPECT_EQ(format_keys(parsed_keys(text)), text);
    // Another layout of the same keys: each member on a line of its own.
    std::string other = text;
    // Each ", " becomes ",\n\t". The search restarts at the replaced comma, and the replacement
    // holds no ", ", so every separator is changed once and the loop ends.
    for (std::size_t at = other.find(", "); at != std::string::npos; at = other.find(", ", at))
        other.replace(at, 2, ",\n\t");
    EXPECT_EQ(format_keys(parsed_keys(other)), text);
    // A last key without its curve holds, and is written with it.
    std::string no_curve = text;
    const std::string hold = R"(, "curve": "hold"})";
    // rfind takes the text's last hold key. Without its curve it must still read back as hold, so
    // the rewritten text is the same as the text before it.
    no_curve.replace(no_curve.rfind(hold), hold.size(), "}");
    EXPECT_EQ(format_keys(parsed_keys(no_curve)), text);
}

// One float and the texts expected for it, first as a key's time and then as its value. A whole
// number keeps ".0" only as a value, for example 2500.0f writes as time "2500" and value "2500.0".
struct NumberCase {
    float number;
    const char* as_time;
    const char* as_value;
};

TEST(KeysFormat, AwkwardNumbersAreWrittenShortAndReadBackAsTheSameFloat) {
    const NumberCase cases[] = {
        {0.1f, "0.1", "0.1"},
        {1e-7f, "1e-07", "1e-07"},
        {0.186f, "0.186", "0.186"},
        {2500.0f, "2500", "2500.0"},
        {-2.0f, "-2", "-2.0"},
        {1.0f / 3.0f, "0.33333334", "0.33333334"},
        {16777216.0f, "16777216", "16777216.0"},
        {1e20f, "1e+20", "1e+20"},
        {std::numeric_limits<float>::denorm_min(), "1e-45", "1e-45"},
        {std::numeric_limits<float>::min(), "1.1754944e-38", "1.1754944e-38"},
        // The largest a key may hold: its shortest text, "1e+38", is what the rule refuses.
        {1e38f, "9.99999968e+37", "9.99999968e+37"},
        {-1e38f, "-9.99999968e+37", "-9.99999968e+37"},
        {std::nextafter(1e38f, 0.0f), "9.999999e+37", "9.999999e+37"},
        // A zero of either sign is zero in the file; the keys compare equal either way.
        {-0.0f, "0", "0.0"},
    };
    for (const NumberCase& number : cases) {
        SCOPED_TRACE(number.as_value);
        // Every case, including ±1e38 and the smallest denormal, must be a number a key may hold,
        // or the writer's output below would not be a valid file.
        ASSERT_TRUE(is_key_number(number.number));
        FractalsKeys keys = FractalsKeys::built_in();
        // Track 2 becomes one key whose time and value are both the number, so a single line of
        // the text shows both written forms.
        keys.tracks[2].keys = {{number.number, number.number, Curve::hold}};
        // Times must rise, so only a number below 1 can come before a key at 1.0. Track 3 then
        // also writes the number as the time of an ease key that is not its track's only key.
        if (number.number < 1.0f)
            keys.tracks[3].keys = {{number.number, 1.0f, Curve::ease}, {1.0f, 2.0f, Curve::hold}};
        const std::string text = format_keys(keys);
        // For 2500.0f this builds {"time": 2500, "value": 2500.0, "curve": "hold"}.
        const std::string key = std::string("{\"time\": ") + number.as_time +
                                ", \"value\": " + number.as_value + ", \"curve\": \"hold\"}";
        EXPECT_NE(text.find(key), std::string::npos) << text;
        const FractalsKeys back = parsed_keys(text);
        // -0.0f == 0.0f, so this branch is taken for the negative zero. It reads back as +0, with
        // all bits clear, so the expected keys are set to +0 in both places it was written before
        // the bits are compared.
        if (number.number == 0.0f) {
            EXPECT_EQ(std::bit_cast<std::uint32_t>(back.tracks[2].keys[0].value), 0u);
            keys.tracks[2].keys = {{0.0f, 0.0f, Curve::hold}};
            keys.tracks[3].keys[0].time = 0.0f;
        }
        // Comparing bits, not floats, catches a neighbouring float or a sign lost on the way
        // through the text.
        EXPECT_EQ(bits_of(back), bits_of(keys));
    }
}

// The float just above 1e38 of either sign, a value near the float maximum, both infinities and
// NaN must all be refused.
TEST(KeysFormat, NumbersAKeyCannotHoldAreNotKeyNumbers) {
    for (const float number :
         {std::nextafter(1e38f, std::numeric_limits<float>::infinity()),
          -std::nextafter(1e38f, std::numeric_limits<float>::infinity()), 3.4e38f,
          std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
          std::numeric_limits<float>::quiet_NaN()}) {
        EXPECT_FALSE(is_key_number(number)) << number;
    }
}

TEST(KeysFormat, RandomKeysReadBackBitForBit) {
    // A fixed seed gives each run the same 200 sets of keys, so a failure can be reproduced.
    std::mt19937 random(20261217);
    std::uniform_int_distribution<std::uint32_t> any_bits;
    std::uniform_int_distribution<int> small(1, 6);
    // Draws uniformly over all 2^32 bit patterns and draws again until the pattern is a key
    // number. NaNs, infinities and anything beyond 1e38 are redrawn. Both zeros are also redrawn,
    // because -0 reads back as +0 and would fail the bit comparison.
    const auto key_number = [&] {
        for (;;) {
            const float number = std::bit_cast<float>(any_bits(random));
            if (is_key_number(number) && number != 0.0f) return number;
        }
    };
    for (int round = 0; round < 200; ++round) {
        FractalsKeys keys = FractalsKeys::built_in();
        for (auto& track : keys.tracks) {
            track.keys.clear();
            // small gives 1 to 6, and % 2 turns that into input 0 or 1. Input 2 is the value the
            // rule test refuses.
            track.input = static_cast<tavolune::TrackInput>(small(random) % 2);
            // Each track gets 1 to 6 drawn times.
            std::vector<float> times(static_cast<std::size_t>(small(random)));
            for (float& time : times) time = key_number();
            std::sort(times.begin(), times.end());
            // The rule wants each key's time strictly after the one before it, so equal draws are
            // removed after sorting. A track always keeps at least one key.
            times.erase(std::unique(times.begin(), times.end()), times.end());
            for (const float time : times)
                track.keys.push_back({time, key_number(), static_cast<Curve>(small(random) % 4)});
        }
        // The drawn keys must break no rule, so a failure below points at the writer or the
        // reader.
        ASSERT_EQ(broken_rule(keys), std::nullopt);
        const std::string text = format_keys(keys);
        ASSERT_EQ(bits_of(parsed_keys(text)), bits_of(keys)) << text;
        // Reading and writing again must also be a fixed point: the second text equals the first.
        ASSERT_EQ(format_keys(parsed_keys(text)), text);
    }
}

// A trace name, a function that breaks exactly one rule in the built-in keys, and the exact
// sentence broken_rule must give for it.
struct RuleCase {
    const char* name;
    void (*breaks)(FractalsKeys&);
    const char* rule;
};

TEST(KeysFormat, KeysThatBreakARuleAreNamedAsTheReaderNamesThemAndWrittenAsARefusedFile) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    const RuleCase cases[] = {
        {"no keys", [](FractalsKeys& k) { k.tracks[1].keys.clear(); },
         "the track \"juliaYunit\" has no keys"},
        {"equal times", [](FractalsKeys& k) { k.tracks[0].keys[2].time = 2500.0f; },
         "the time of key 2 of \"juliaXunit\" (2500) is not after the key before it (2500)"},
        {"time before", [](FractalsKeys& k) { k.tracks[4].keys[1].time = -1.0f; },
         "the time of key 1 of \"mixunit\" (-1) is not after the key before it (0)"},
        {"not a number", [](FractalsKeys& k) { k.tracks[3].keys[0].value = nan; },
         "the value of key 0 of \"phoenixYunit\" is not a finite number below 1e38"},
        {"too large", [](FractalsKeys& k) { k.tracks[0].keys[5].time = 2e38f; },
         "the time of key 5 of \"juliaXunit\" is not a finite number below 1e38"},
        {"curve", [](FractalsKeys& k) { k.tracks[0].keys[0].curve = static_cast<Curve>(4); },
         "the curve of key 0 of \"juliaXunit\" is not one of ease, hold, linear, smoothstep"},
        {"input", [](FractalsKeys& k) { k.tracks[2].input = static_cast<tavolune::TrackInput>(2); },
         "the input of \"phoenixXunit\" is not \"time\" or \"cycle\""},
    };
    // The unedited keys break no rule, so each message below comes from its single edit alone.
    EXPECT_EQ(broken_rule(FractalsKeys::built_in()), std::nullopt);
    for (const RuleCase& rule : cases) {
        SCOPED_TRACE(rule.name);
        FractalsKeys keys = FractalsKeys::built_in();
        rule.breaks(keys);
        EXPECT_EQ(broken_rule(keys), std::optional<std::string>(rule.rule));
        // Written anyway, such keys make a file that the reader refuses, never other keys.
        EXPECT_TRUE(std::holds_alternative<KeysError>(parse_keys(format_keys(keys))));
    }
}

// What the editor writes, the build takes: its table is made from the file by this program.
TEST(KeysFormat, TheBuildTakesAWrittenFileOfAwkwardNumbers) {
    testing::TemporaryDirectory folder("keys-format");
    FractalsKeys keys = FractalsKeys::built_in();
    keys.tracks[2].keys = {{-1e38f, 1e38f, Curve::linear},
                           {1e-7f, -1e-7f, Curve::smoothstep},
                           {1e20f, 0.1f, Curve::hold}};
    const auto in = folder.path() / "awkward.keys";
    const auto out = folder.path() / "table.hpp";
    // The keys are written as the file that the build's table program reads.
    std::ofstream(in, std::ios::binary) << format_keys(keys);
    // The table program gets the scene, the keys file, the shader and the output table. 2>&1
    // merges its messages, and std::system must return 0.
    std::string command = BRELVIK_KEYS_TABLE;
    command += " fractals " + in.string() +
               " " BRELVIK_SOURCE_DIR "/src/tavolune/shaders/tav-fractals.frag " + out.string() +
               " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    // Each literal of the table is the float itself, read back as the compiler reads it.
    const std::string table = testing::read_file(out);
    std::vector<float> literals;
    // Each key of the table is read from a line that starts "\n    {". The check below skips lines
    // opened by anything other than a digit or '-'.
    const std::string key_start = "\n    {";
    for (std::size_t at = table.find(key_start); at != std::string::npos;
         at = table.find(key_start, at)) {
        at += key_start.size();
        // Only a key's line opens with a number.
        if (table[at] != '-' && (table[at] < '0' || table[at] > '9')) continue;
        // A key line holds two numbers, time then value, each ending in 'f'. Skipping 3 characters
        // ("f, ") moves from one to the next, for example from the 'f' of "-9.99999968e+37f, 9..."
        // to the '9'.
        for (int field = 0; field < 2; ++field) {
            float number = 0.0f;
            // from_chars rounds the decimal text to the nearest float, as a float literal is read.
            const auto read = std::from_chars(table.data() + at, table.data() + table.size(), number);
            ASSERT_EQ(*read.ptr, 'f') << table.substr(at, 40);
            literals.push_back(number);
            at = static_cast<std::size_t>(read.ptr - table.data()) + 3;
        }
    }
    // All times and values in track order, so the table must list its keys in the same order as
    // the tracks.
    std::vector<float> numbers;
    for (const auto& track : keys.tracks) {
        for (const Key& key : track.keys) {
            numbers.push_back(key.time);
            numbers.push_back(key.value);
        }
    }
    EXPECT_EQ(literals, numbers) << table;
}

}  // namespace
}  // namespace brelvik::keys_file

namespace brelvik::keys_file {
namespace {

// A version 1 file stays version 1 until a beat or another track is in it, and reads back whole.
TEST(KeysFormat, VersionTwoIsWrittenOnlyWhileANewFeatureIsUsed) {
    struct Case {
        const char* name;
        void (*edit)(FractalsKeys&);
        int version;
        const char* line;  // a line the text holds
    };
    const Case cases[] = {
        {"the shipped keys", [](FractalsKeys&) {}, 1, "  \"version\": 1,\n  \"tracks\": {\n"},
        {"an edited key", [](FractalsKeys& k) { k.tracks[1].keys[0].value = 0.5f; }, 1,
         "  \"version\": 1,\n"},
        {"a beat",
         [](FractalsKeys& k) {
             // A BeatGrid of 128.5 bpm, an offset of -250 ms and 3 beats per bar, matching the
             // expected "beat" line.
             k.beat_grid = BeatGrid{128.5f, -250.0f, 3};
         },
         2,
         "  \"version\": 2,\n  \"beat\": {\"bpm\": 128.5, \"offset_ms\": -250, \"beats_per_bar\": "
         "3},\n"},
        {"a track of the maker's",
         [](FractalsKeys& k) {
             // A sixth track named "glow" with input cycle and one linear key.
             k.tracks.push_back(
                 {tavolune::TrackInput::cycle, {{0.0f, 1.0f, Curve::linear}}, "glow"});
         },
         2, "    \"glow\": {\n      \"input\": \"cycle\",\n"},
        {"the five in another order", [](FractalsKeys& k) { std::swap(k.tracks[0], k.tracks[1]); },
         2, "  \"version\": 2,\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FractalsKeys keys = FractalsKeys::built_in();
        c.edit(keys);
        // version_of must give the version that the "version" line of the text then shows.
        EXPECT_EQ(version_of(keys), c.version);
        const std::string text = format_keys(keys);
        EXPECT_NE(text.find(c.line), std::string::npos) << text;
        const ParsedKeys back = parse_keys(text);
        ASSERT_TRUE(std::holds_alternative<FractalsKeys>(back)) << std::get<KeysError>(back).reason;
        // The five come back in their own order, whatever order they were written in.
        if (std::string(c.name) != "the five in another order") {
            EXPECT_EQ(std::get<FractalsKeys>(back), keys);
            EXPECT_EQ(format_keys(std::get<FractalsKeys>(back)), text);
        } else {
            EXPECT_EQ(std::get<FractalsKeys>(back), FractalsKeys::built_in());
        }
    }
}

}  // namespace
}  // namespace brelvik::keys_file

namespace brelvik::keys_file {
namespace {

// The balls' shipped file holds no tracks, the built-in table is empty, and the file is written
// back byte for byte.
TEST(KeysFormat, TheShippedBallsFileIsTheirEmptyTableWrittenAsItStands) {
    const std::string text = testing::read_file(BRELVIK_SOURCE_DIR "/src/tavolune/shaders/tav-balls.keys");
    const std::string shader =
        testing::read_file(BRELVIK_SOURCE_DIR "/src/tavolune/shaders/tav-balls.frag");
    // With the balls scene's rules and its shader text, the reader gives SceneKeys rather than
    // FractalsKeys.
    const ParsedKeys parsed =
        parse_keys(text, TrackRules::of(tavolune::KeysScene::balls, &shader));
    ASSERT_TRUE(std::holds_alternative<tavolune::SceneKeys>(parsed))
        << std::get<KeysError>(parsed).reason;
    EXPECT_EQ(std::get<tavolune::SceneKeys>(parsed),
              tavolune::SceneKeys::built_in(tavolune::KeysScene::balls));
    EXPECT_TRUE(std::get<tavolune::SceneKeys>(parsed).tracks.empty());
    // Writing the parsed empty table must give the shipped file's exact bytes.
    EXPECT_EQ(format_keys(std::get<tavolune::SceneKeys>(parsed)), text);
}

}  // namespace
}  // namespace brelvik::keys_file
