// The tools' reading of the keys file: the shipped file is the built-in table, each bad file of the
// build's own list is refused at the same line for the same reason, and an edit is taken.
#include "keys_file/keys_file.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/temporary_directory.hpp"

namespace brelvik::keys_file {
namespace {

const std::string source = BRELVIK_SOURCE_DIR;

std::string text_of(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string shipped_text() { return text_of(source + "/src/tavolune/shaders/tav-fractals.keys"); }

TEST(KeysFile, TheShippedFileIsTheTableTheDemoWasBuiltWith) {
    const ParsedKeys parsed = parse_keys(shipped_text());
    ASSERT_TRUE(std::holds_alternative<tavolune::FractalsKeys>(parsed))
        << std::get<KeysError>(parsed).reason;
    EXPECT_EQ(std::get<tavolune::FractalsKeys>(parsed), tavolune::FractalsKeys::built_in());
}

TEST(KeysFile, RefusesEachBadFileAtTheLineAndForTheReasonTheBuildGives) {
    std::ifstream list(source + "/tests/tavolune/bad_keys/refusals.txt");
    int cases = 0;
    for (std::string line; std::getline(list, line);) {
        if (line.empty() || line[0] == '#') continue;
        const std::size_t first = line.find('|');
        const std::size_t second = line.find('|', first + 1);
        const std::string name = line.substr(0, first);
        const int wanted_line = std::stoi(line.substr(first + 1, second - first - 1));
        const std::string reason = line.substr(second + 1);
        SCOPED_TRACE(name);
        const ParsedKeys parsed = parse_keys(text_of(source + "/tests/tavolune/bad_keys/" + name));
        ASSERT_TRUE(std::holds_alternative<KeysError>(parsed));
        EXPECT_EQ(std::get<KeysError>(parsed).line, wanted_line);
        EXPECT_EQ(std::get<KeysError>(parsed).reason.rfind(reason, 0), 0u)
            << std::get<KeysError>(parsed).reason;
        ++cases;
    }
    EXPECT_GE(cases, 5);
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
    EXPECT_EQ(keys.values_at(9000.0f).julia_x, 1.0f);
    EXPECT_EQ(keys.values_at(20000.0f).julia_x, 1.25f);
    EXPECT_EQ(keys.values_at(8500.0f).julia_y, 0.505f);

    std::ofstream(path) << text_of(source + "/tests/tavolune/bad_keys/out_of_order.keys");
    read = read_keys(shaders);
    ASSERT_TRUE(std::holds_alternative<std::string>(read));
    EXPECT_EQ(std::get<std::string>(read),
              path +
                  ":10: the time of key 3 of \"juliaXunit\" (2000) is not after the key before "
                  "it (3000)");
}

}  // namespace
}  // namespace brelvik::keys_file
