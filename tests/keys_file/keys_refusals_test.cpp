// The build's table program and the tools read a keys file by one rule: each bad file is refused
// by both in the same one line, and the build then writes no table.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "keys_file/bad_keys_cases.hpp"
#include "keys_file/keys_file.hpp"
#include "support/child_process.hpp"
#include "support/temporary_directory.hpp"

// A namespace of its own: a unity build puts this file beside the reader's other tests.
namespace brelvik::keys_file::refusals {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const std::string source = BRELVIK_SOURCE_DIR;

std::string shipped_text() {
    return testing::read_file(source + "/src/tavolune/shaders/tav-fractals.keys");
}

struct TableRun {
    std::optional<int> status;
    std::string said;
};

// The build's own step, as the build runs it: by default, with the shipped fractals' shader.
TableRun make_table(const fs::path& keys, const fs::path& table,
                    const std::string& scene = "fractals",
                    const fs::path& shader = source + "/src/tavolune/shaders/tav-fractals.frag") {
    testing::ChildProcess program(
        {BRELVIK_KEYS_TABLE, scene, keys.string(), shader.string(), table.string()}, {});
    TableRun run;
    run.status = program.wait_for_exit(30s);
    run.said = program.output();
    return run;
}

// The line a tool says of the folder's keys, or nothing when it takes them.
std::optional<std::string> tools_refusal(const fs::path& folder) {
    const auto read = read_keys(tavolune::ShaderFolder(folder));
    if (const auto* refusal = std::get_if<std::string>(&read)) return *refusal;
    return std::nullopt;
}

TEST(KeysRefusals, TheBuildAndTheToolsRefuseEachBadFileInTheSameLine) {
    for (const testing::BadKeysCase& bad : testing::bad_keys_cases()) {
        SCOPED_TRACE(bad.name);
        const testing::TemporaryDirectory folder("keys-refusal");
        const fs::path keys = folder.path() / "tav-fractals.keys";
        std::ofstream(keys, std::ios::binary) << testing::bad_keys_text(shipped_text(), bad);
        // The tools hold the keys to the folder's shader, as the build holds them to the shipped
        // one.
        fs::copy_file(source + "/src/tavolune/shaders/tav-fractals.frag",
                      folder.path() / "tav-fractals.frag");
        const auto said = tools_refusal(folder.path());
        ASSERT_TRUE(said) << "the tools took it";
        const std::string wanted =
            keys.string() + ":" + std::to_string(bad.line) + ": " + bad.reason;
        EXPECT_EQ(said->rfind(wanted, 0), 0u) << *said;
        const TableRun run = make_table(keys, folder.path() / "table.hpp");
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.said, *said + "\n");
        EXPECT_FALSE(fs::exists(folder.path() / "table.hpp"));
    }
}

TEST(KeysRefusals, WhatIsNoFileIsRefusedAtOnceByBothAndLeftAsItWas) {
    struct Case {
        const char* name;
        void (*make)(const fs::path&);
    };
    const Case cases[] = {
        {"a FIFO with no writer", [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }},
        {"a folder", [](const fs::path& at) { fs::create_directory(at); }},
    };
    for (const Case& node : cases) {
        SCOPED_TRACE(node.name);
        const testing::TemporaryDirectory folder("keys-node");
        const fs::path keys = folder.path() / "tav-fractals.keys";
        node.make(keys);
        const auto said = tools_refusal(folder.path());
        ASSERT_TRUE(said);
        EXPECT_EQ(said->rfind(keys.string() + ":1: ", 0), 0u) << *said;
        const TableRun run = make_table(keys, folder.path() / "table.hpp");
        ASSERT_TRUE(run.status) << "the build waited on it";
        EXPECT_EQ(*run.status, 1);
        EXPECT_EQ(run.said, *said + "\n");
        EXPECT_FALSE(fs::exists(folder.path() / "table.hpp"));
        EXPECT_FALSE(fs::is_regular_file(keys));
    }
}

// The balls' keys, by the rules of a maker's balls shader: the shipped one with a float and a vec2
// of the maker's own.
TEST(KeysRefusals, TheBuildAndTheToolsHoldTheBallsTracksToTheBallsShaderAlike) {
    struct Case {
        const char* uniform;
        const char* reason;  // empty for a track that is taken
    };
    const Case cases[] = {
        {"glow", ""},
        {"shine", "the track \"shine\" is for a uniform that tav-balls.frag does not declare"},
        {"offset",
         "the track \"offset\" is for a uniform of type vec2, and a track drives a float"},
        {"levels",
         "the track \"levels\" is for a uniform of type float array, and a track drives a float"},
        {"light_direction",
         "the track \"light_direction\" is for a uniform that the balls scene writes itself after "
         "every frame"},
        {"blendunit",
         "the track \"blendunit\" is for a uniform that the balls scene writes itself after every "
         "frame"},
        {"juliaXunit",
         "the track \"juliaXunit\" is for a uniform that the balls scene writes itself after every "
         "frame"},
        {"width",
         "the track \"width\" is for a uniform that the balls scene writes itself after every "
         "frame"},
    };
    std::string shader = testing::read_file(source + "/src/tavolune/shaders/tav-balls.frag");
    const std::string height = "uniform float height;\n";
    shader.replace(shader.find(height), height.size(),
                   height +
                       "uniform float glow = 1.0; // a comment: uniform float shine;\n"
                       "uniform highp vec2 offset;\nuniform float levels[2];\n"
                       "uniform float juliaXunit;\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uniform);
        const testing::TemporaryDirectory folder("balls-keys");
        const fs::path keys = folder.path() / "tav-balls.keys";
        std::ofstream(folder.path() / "tav-balls.frag", std::ios::binary) << shader;
        std::ofstream(keys, std::ios::binary)
            << "{\n  \"version\": 2,\n  \"tracks\": {\n    \"" << c.uniform
            << "\": {\"input\": \"time\", \"keys\": [{\"time\": 0, \"value\": 1.0}]}\n  }\n}\n";
        const auto read =
            read_keys(tavolune::ShaderFolder(folder.path()), tavolune::KeysScene::balls);
        const TableRun run = make_table(keys, folder.path() / "table.hpp", "balls",
                                        folder.path() / "tav-balls.frag");
        if (*c.reason == '\0') {
            ASSERT_TRUE(std::holds_alternative<tavolune::SceneKeys>(read))
                << std::get<std::string>(read);
            EXPECT_EQ(std::get<tavolune::SceneKeys>(read).tracks.at(0).uniform, c.uniform);
            EXPECT_EQ(run.status, 0) << run.said;
            EXPECT_NE(testing::read_file(folder.path() / "table.hpp")
                          .find("{\"glow\", TrackInput::time, glow}"),
                      std::string::npos);
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<std::string>(read));
        EXPECT_EQ(std::get<std::string>(read), keys.string() + ":4: " + c.reason);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.said, std::get<std::string>(read) + "\n");
        EXPECT_FALSE(fs::exists(folder.path() / "table.hpp"));
    }
}

// The balls' keys are the maker's to add: without the file the build makes a table of no tracks.
TEST(KeysRefusals, NoBallsKeysFileMakesATableOfNoTracks) {
    const testing::TemporaryDirectory folder("balls-none");
    const TableRun run = make_table(folder.path() / "tav-balls.keys", folder.path() / "table.hpp",
                                    "balls", source + "/src/tavolune/shaders/tav-balls.frag");
    ASSERT_EQ(run.status, 0) << run.said;
    EXPECT_NE(testing::read_file(folder.path() / "table.hpp").find("std::array<Track, 0> tracks"),
              std::string::npos);
    EXPECT_EQ(make_table(folder.path() / "tav-fractals.keys", folder.path() / "table.hpp").status,
              1)
        << "the fractals' file is the demo's own";
}

TEST(KeysRefusals, TheShippedFileMakesATableAndTheSameKeysAgainLeaveItUntouched) {
    const testing::TemporaryDirectory folder("keys-table");
    const fs::path keys = folder.path() / "tav-fractals.keys";
    const fs::path table = folder.path() / "table.hpp";
    std::ofstream(keys, std::ios::binary) << shipped_text();
    TableRun run = make_table(keys, table);
    ASSERT_EQ(run.status, 0) << run.said;
    EXPECT_EQ(run.said, "");
    const std::string made = testing::read_file(table);
    EXPECT_NE(made.find("inline constexpr Key juliaXunit[] = {\n    {0.0f, 2.0f, Curve::ease},"),
              std::string::npos)
        << made;
    // A build that finds the same table keeps the file, so nothing that includes it is rebuilt.
    fs::last_write_time(table, fs::file_time_type::clock::now() - 1h);
    const auto before = fs::last_write_time(table);
    run = make_table(keys, table);
    ASSERT_EQ(run.status, 0) << run.said;
    EXPECT_EQ(fs::last_write_time(table), before);
    EXPECT_EQ(testing::read_file(table), made);
}

}  // namespace
}  // namespace brelvik::keys_file::refusals
