// The tools' reading of the keys file: the shipped file is the built-in table, each bad file of the
// table of cases is refused at its line for its reason, and an edit is taken.
#include "keys_file/keys_file.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "keys_file/bad_keys_cases.hpp"
#include "support/temporary_directory.hpp"

namespace brelvik::keys_file {
namespace {

// Path of the source tree, given to the build as a macro, so these tests read the shipped files
// from it.
const std::string source = BRELVIK_SOURCE_DIR;

// Reads the whole file in binary mode, so the parser gets its bytes unchanged.
std::string text_of(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string shipped_text() { return text_of(source + "/src/tavolune/shaders/tav-fractals.keys"); }

TEST(KeysFile, TheShippedFileIsTheTableTheDemoWasBuiltWith) {
    // Parsed with no rules given, as the tools read the file.
    const ParsedKeys parsed = parse_keys(shipped_text());
    ASSERT_TRUE(std::holds_alternative<tavolune::FractalsKeys>(parsed))
        << std::get<KeysError>(parsed).reason;
    // The file must parse to exactly the built-in keys.
    EXPECT_EQ(std::get<tavolune::FractalsKeys>(parsed), tavolune::FractalsKeys::built_in());
}

TEST(KeysFile, RefusesEachBadFileAtTheLineAndForTheReasonTheBuildGives) {
    for (const testing::BadKeysCase& bad : testing::bad_keys_cases()) {
        SCOPED_TRACE(bad.name);
        // By the rules of the shipped fractals shader, as the build reads the file.
        const std::string shader = text_of(source + "/src/tavolune/shaders/tav-fractals.frag");
        const ParsedKeys parsed =
            parse_keys(testing::bad_keys_text(shipped_text(), bad),
                       TrackRules::of(tavolune::KeysScene::fractals, &shader));
        ASSERT_TRUE(std::holds_alternative<KeysError>(parsed));
        // The line must match exactly; the reason must only start with the case's reason, which
        // rfind at position 0 tests.
        EXPECT_EQ(std::get<KeysError>(parsed).line, bad.line);
        EXPECT_EQ(std::get<KeysError>(parsed).reason.rfind(bad.reason, 0), 0u)
            << std::get<KeysError>(parsed).reason;
    }
}

TEST(KeysFile, AFolderGivesItsEditedKeysOrOneLineNamingTheFile) {
    testing::TemporaryDirectory folder("keys");
    const tavolune::ShaderFolder shaders(folder.path());
    // No keys file: the built-in keys.
    auto read = read_keys(shaders);
    ASSERT_TRUE(std::holds_alternative<tavolune::FractalsKeys>(read));
    EXPECT_EQ(std::get<tavolune::FractalsKeys>(read), tavolune::FractalsKeys::built_in());

    std::string edited = shipped_text();
    const std::string old_key = R"({"time": 8500, "value": 0.329, "curve": "hold"})";
    ASSERT_NE(edited.find(old_key), std::string::npos);
    // One key becomes two: 8500 with value 0.75 and a linear curve, then a new key at 9500 with
    // value 1.25 and no curve written.
    edited.replace(edited.find(old_key), old_key.size(),
                   R"({"time": 8500, "value": 0.75, "curve": "linear"},
        {"time": 9500, "value": 1.25})");
    const std::string path = shaders.path_of(tavolune::fractals_keys_name);
    std::ofstream(path) << edited;
    read = read_keys(shaders);
    ASSERT_TRUE(std::holds_alternative<tavolune::FractalsKeys>(read))
        << std::get<std::string>(read);
    const auto& keys = std::get<tavolune::FractalsKeys>(read);
    EXPECT_EQ(keys.values_at(8500.0f).julia_x, 0.75f);
    // 9000 lies halfway between 8500 and 9500 on the linear curve, so 0.75 + 0.5 × 0.5 = 1.0.
    EXPECT_EQ(keys.values_at(9000.0f).julia_x, 1.0f);
    // Past the last key, the value holds at 1.25.
    EXPECT_EQ(keys.values_at(20000.0f).julia_x, 1.25f);
    // julia_y, from another track, is unchanged by the edit.
    EXPECT_EQ(keys.values_at(8500.0f).julia_y, 0.505f);

    std::ofstream(path) << testing::bad_keys_text(shipped_text(), testing::bad_keys_case("out_of_order"));
    read = read_keys(shaders);
    ASSERT_TRUE(std::holds_alternative<std::string>(read));
    // The error is one line made of the file's path, the line number in the file, and the reason.
    EXPECT_EQ(std::get<std::string>(read),
              path +
                  ":10: the time of key 3 of \"juliaXunit\" (2000) is not after the key before "
                  "it (3000)");
}

}  // namespace
}  // namespace brelvik::keys_file
