// brelvik-preview --init DIR: a new project from the shaders and keys the preview reads, into a
// new, an empty, a full and an unwritable folder; nothing is ever written over or left in part.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/demo_harness.hpp"

namespace brelvik::preview {
namespace {

namespace fs = std::filesystem;

// Each name is expected under src/tavolune/shaders in the new project, byte for byte as in the
// scratch tree; with written_files, this list is also the whole of what may appear there.
const std::vector<std::string> project_files = {"tav-fractals.frag", "tav-balls.frag",
                                                "triangle.vert",     "tav-fractals.keys",
                                                "tav-balls.keys",    "music.ogg"};

// The preview's --init from a scratch tree's shader folder; its status, and its standard output
// and error apart.
struct InitRun {
    int status;
    std::string out;
    std::string errors;
};

// Runs the preview from the scratch tree's root through a shell, so paths relative to it resolve
// there. Standard error goes to a file in that tree, not in the project, and is read back;
// standard output comes from run_command.
InitRun init(const testing::ScratchDirectory& from, const fs::path& project) {
    const fs::path errors = from.path() / "init-errors.txt";
    const auto result =
        testing::run_command("cd " + from.path().string() + " && " + BRELVIK_PREVIEW + " --init '" +
                             project.string() + "' 2>" + errors.string());
    return {result.status, result.output, testing::read_file(errors)};
}

// Every file below the folder, by its path inside it.
std::vector<std::string> files_below(const fs::path& folder) {
    std::vector<std::string> found;
    // A folder that was never made gives an empty list rather than throwing, so a refused --init
    // into a new folder compares as holding no files.
    if (!fs::exists(folder)) return found;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (!entry.is_directory()) found.push_back(fs::relative(entry.path(), folder).string());
    // Sorted so that comparisons with written_files do not depend on the order the directory is
    // walked in.
    std::sort(found.begin(), found.end());
    return found;
}

// The listing a successful --init must leave, sorted the way files_below sorts.
// "src/tavolune/shaders/music.ogg" comes first, since "m" sorts before "t".
std::vector<std::string> written_files() {
    std::vector<std::string> files;
    for (const std::string& name : project_files) files.push_back("src/tavolune/shaders/" + name);
    std::sort(files.begin(), files.end());
    return files;
}

TEST(ProjectInit, CopiesTheShadersAndKeysIntoANewOrEmptyFolderAndSaysHowToStartThere) {
    const testing::ScratchDirectory from;
    const fs::path keys = fs::path(BRELVIK_SOURCE_DIR) / "src/tavolune/shaders/tav-fractals.keys";
    // The fractals' keys are copied in from the source tree only when the scratch tree lacks them,
    // so both files of keys are there to be copied.
    if (!fs::exists(from.shader("tav-fractals.keys")))
        fs::copy_file(keys, from.shader("tav-fractals.keys"));
    ASSERT_TRUE(fs::exists(from.shader("tav-balls.keys")));
    // Copied as bytes, whatever they are: a zero and bytes that are no UTF-8 among them.
    testing::write_file(from.shader("music.ogg"), std::string("OggS\0\xff\xfe music", 13));
    const testing::TemporaryDirectory place("init");
    for (const std::string name : {"new", "empty"}) {
        SCOPED_TRACE(name);
        const fs::path project = place.path() / name;
        // "new" leaves the folder for --init to make and "empty" makes it first; both must end
        // with the same files.
        if (name == "empty") fs::create_directory(project);
        const InitRun run = init(from, project);
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(run.errors, "");
        EXPECT_EQ(files_below(project), written_files());
        for (const std::string& name : project_files) {
            EXPECT_EQ(testing::read_file(project / "src/tavolune/shaders" / name),
                      testing::read_file(from.shader(name)))
                << name;
        }
        EXPECT_NE(run.out.find("cd " + project.string() + " && brelvik-preview"), std::string::npos)
            << run.out;
        EXPECT_NE(run.out.find("brelvik-preview --shaders " + project.string()), std::string::npos)
            << run.out;
    }
}

TEST(ProjectInit, WritesNothingIntoAFolderThatHoldsAnyOfItsFilesOrCannotBeWritten) {
    const testing::ScratchDirectory from;
    const testing::TemporaryDirectory place("init");
    struct Case {
        const char* what;
        // What the folder holds before, by path inside it; "->" makes a link to nowhere.
        std::vector<std::pair<std::string, std::string>> before;
        std::string said;
    };
    const Case cases[] = {
        {"a project already there, edited",
         {{"src/tavolune/shaders/tav-fractals.frag", "mine"},
          {"src/tavolune/shaders/tav-balls.frag", "mine too"},
          {"src/tavolune/shaders/triangle.vert", "and mine"}},
         "tav-fractals.frag is there already; --init writes over nothing"},
        {"one of its files there, the others not",
         {{"src/tavolune/shaders/triangle.vert", "mine"}},
         "triangle.vert is there already"},
        {"a link to nowhere in a file's place",
         {{"src/tavolune/shaders/tav-balls.frag", "->"}},
         "tav-balls.frag is there already"},
        {"the balls' keys there",
         {{"src/tavolune/shaders/tav-balls.keys", "mine"}},
         "tav-balls.keys is there already"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own folder (full-0, full-1, ...), so no case sees another's files.
        const fs::path project = place.path() / ("full-" + std::to_string(n++));
        for (const auto& [path, text] : c.before) {
            fs::create_directories((project / path).parent_path());
            if (text == "->") {
                // The target is relative to the link's own folder and is never made, so the link
                // dangles.
                fs::create_symlink("nowhere", project / path);
            } else {
                testing::write_file(project / path, text);
            }
        }
        // Snapshot of the folder before the run; the same listing afterwards shows that nothing
        // was added, not even some of the files.
        const std::vector<std::string> held = files_below(project);
        const InitRun run = init(from, project);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.errors.find(c.said), std::string::npos) << run.errors;
        // Exactly one line on standard error: the refusal is reported once, however many files
        // clash.
        EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
        EXPECT_EQ(files_below(project), held);
        for (const auto& [path, text] : c.before) {
            // The link is not read back: reading it would follow it to nothing.
            if (text != "->") {
                EXPECT_EQ(testing::read_file(project / path), text);
            }
        }
    }
    {
        SCOPED_TRACE("an unwritable folder");
        // Root writes in any folder of mode 0555; in /sys nobody makes a folder.
        fs::path project = "/sys";
        // Root ignores the mode bits, so for root the folder is /sys instead. Anyone else gets a
        // fresh folder the owner can list and enter but not write in.
        if (::geteuid() != 0) {
            project = place.path() / "locked";
            fs::create_directory(project);
            fs::permissions(project, fs::perms::owner_read | fs::perms::owner_exec);
        }
        const InitRun run = init(from, project);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.errors.find("brelvik-preview: --init " + project.string() +
                                  ": cannot make the folder " + project.string() + "/src"),
                  std::string::npos)
            << run.errors;
        EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
        EXPECT_FALSE(fs::exists(project / "src"));
        // Only the non-root case changed a mode, so only it gives the owner full rights back; /sys
        // is left as it was.
        if (::geteuid() != 0) fs::permissions(project, fs::perms::owner_all);
    }
}

}  // namespace
}  // namespace brelvik::preview
