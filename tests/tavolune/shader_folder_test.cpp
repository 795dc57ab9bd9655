// The shader folder: which scene uses which file, and reading texts that others may be writing.
#include "tavolune/shader_folder.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>

#include "support/temporary_directory.hpp"
#include "tavolune/scene_program.hpp"

namespace brelvik::tavolune {
namespace {

using namespace std::chrono_literals;

// The rows fix which scenes each name maps to: the vertex shader serves both scenes, each fragment
// shader serves one, and a suffixed name, a bare number and the empty name give an empty set. The
// two index checks fix the order in which file_names lists the files.
TEST(ShaderFolder, TheVertexShaderServesBothScenesAndOtherFilesNone) {
    struct Row {
        const char* name;
        SceneSet scenes;
    };
    const Row rows[] = {
        {"triangle.vert", {.fractals = true, .balls = true}},
        {"tav-balls.frag", {.balls = true}},
        {"tav-fractals.frag", {.fractals = true}},
        {"tav-balls.frag.swp", {}},
        {"4913", {}},
        {"", {}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ShaderFolder::scenes_using(row.name), row.scenes) << row.name;
    EXPECT_EQ(ShaderFolder::file_names()[0], "tav-fractals.frag");
    EXPECT_EQ(ShaderFolder::file_names()[2], "triangle.vert");
}

// The demo's folder must resolve each of the three names to the same path constants the demo
// itself loads, so both read the same files.
TEST(ShaderFolder, TheDemosFolderNamesItsFilesByTheDemosOwnPaths) {
    const ShaderFolder demo = ShaderFolder::of_demo();
    EXPECT_EQ(demo.path_of("tav-fractals.frag"), fractals_shader_path);
    EXPECT_EQ(demo.path_of("tav-balls.frag"), balls_shader_path);
    EXPECT_EQ(demo.path_of("triangle.vert"), vertex_shader_path);
}

// The scratch folder holds one valid UTF-8 text, one ending in a lone 0xE9 byte, a FIFO under the
// vertex shader's name and a directory under a .frag name; a name with no file is tried too.
TEST(ShaderFolder, ReadsEachTextOnceAndRefusesWhatIsNotARegularFileWithoutWaiting) {
    testing::TemporaryDirectory scratch("shader-folder");
    const ShaderFolder folder(scratch.path());
    std::ofstream(scratch.path() / "tav-balls.frag", std::ios::binary) << "#version 330\n// é\n";
    std::ofstream(scratch.path() / "tav-fractals.frag", std::ios::binary) << "// caf\xe9\n";
    // If mkfifo failed, the triangle.vert row would test a missing file instead of a FIFO, so the
    // test stops here.
    ASSERT_EQ(::mkfifo((scratch.path() / "triangle.vert").c_str(), 0644), 0);
    std::filesystem::create_directory(scratch.path() / "folder.frag");

    // A valid text comes back unchanged, two-byte é included.
    EXPECT_EQ(folder.read("tav-balls.frag"), import_utils::LoadedText("#version 330\n// é\n"));
    struct Row {
        const char* name;
        const char* says;
    };
    const Row rows[] = {
        {"tav-fractals.frag", "stream did not contain valid UTF-8"},
        {"triangle.vert", "not a regular file"},
        {"folder.frag", "not a regular file"},
        {"missing.frag", "No such file or directory (os error 2)"},
    };
    // Each read runs on its own thread with a ten-second limit, so a read that blocks on the FIFO
    // fails the test instead of hanging it.
    for (const Row& row : rows) {
        // A FIFO without a writer would block a plain open for ever.
        auto reading = std::async(std::launch::async, [&] { return folder.read(row.name); });
        ASSERT_EQ(reading.wait_for(10s), std::future_status::ready) << row.name << " blocked";
        const auto text = reading.get();
        ASSERT_TRUE(std::holds_alternative<import_utils::LoadError>(text)) << row.name;
        const std::string& description = std::get<import_utils::LoadError>(text).description;
        // The description is a fixed prefix, the full path the folder gives for the name, then the
        // cause on its own line.
        EXPECT_EQ(description,
                  "Error loading file: " + folder.path_of(row.name) + "\nError: " + row.says);
    }
}

}  // namespace
}  // namespace brelvik::tavolune
