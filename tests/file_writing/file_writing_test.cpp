// Whole-file writes never open a name that someone else could have planted: a link or a FIFO at
// any name a writer might take is left standing and untouched, and what it leads to keeps its
// bytes and its mode.
#include "file_writing/file_writing.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "support/temporary_directory.hpp"

namespace brelvik::file_writing {
namespace {

namespace fs = std::filesystem;

// Returns the permission, set-id and sticky bits (mask 07777) of what the path leads to, following
// links; a failed stat is reported as a test failure and the zeroed status then gives 0.
mode_t mode_of(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// The bytes every writer here puts down, read back later as the text "new".
const std::vector<std::uint8_t> bytes = {'n', 'e', 'w'};

// Pairs a way of writing with the names its temporary file could take, so traps can be set at
// exactly those names before the write happens.
struct Writer {
    const char* name;
    // The names this writer's temporary file once had, which anyone could work out ahead.
    std::function<std::vector<fs::path>(const fs::path& folder)> foreseeable;
    // Writes "new" into the folder; the file it wrote.
    std::function<fs::path(const fs::path& folder)> write;
};

// A way to fill a name: make gets the name to fill and the victim file that no writer may touch.
struct Plant {
    const char* name;
    void (*make)(const fs::path& at, const fs::path& victim);
};

// Each of the four writers meets each of the three plants in a fresh folder: traps go at every
// foreseeable name, then the write must still give a regular file holding "new", while the victim
// keeps "secret" and mode 0600 and every trap stays a link or FIFO.
TEST(FileWriting, ANamePlantedWhereATemporaryFileMightGoIsNeverOpened) {
    const std::string pid = std::to_string(::getpid());
    const Writer writers[] = {
        {"a whole file written again",
         [&](const fs::path& folder) {
             // For pid 1234 this gives out.png.partial-1234, plus the hidden dot-name, the two
             // forms a rewrite of out.png could take.
             return std::vector<fs::path>{folder / ("out.png.partial-" + pid),
                                          folder / ".out.png.partial"};
         },
         [](const fs::path& folder) {
             // A file already there with mode 0600 makes this a rewrite rather than a new file.
             std::ofstream(folder / "out.png") << "old";
             ::chmod((folder / "out.png").c_str(), 0600);
             write_file_atomically((folder / "out.png").string(), bytes, "never replaced");
             return folder / "out.png";
         }},
        {"a new whole file",
         [&](const fs::path& folder) {
             return std::vector<fs::path>{folder / ("fresh.keys.partial-" + pid)};
         },
         [](const fs::path& folder) {
             write_file_atomically((folder / "fresh.keys").string(), bytes, "never replaced");
             return folder / "fresh.keys";
         }},
        {"a file under a free numbered name",
         [&](const fs::path& folder) {
             // The name write_new_file could take for the stem brelvik-5000, built with this
             // process's pid.
             return std::vector<fs::path>{folder / (".brelvik-5000-" + pid + ".partial")};
         },
         [](const fs::path& folder) {
             return fs::path(write_new_file(folder.string(), "brelvik-5000", ".png", bytes));
         }},
        {"a file written aside",
         [](const fs::path& folder) {
             return std::vector<fs::path>{folder / "frame-00007.png.partial"};
         },
         [](const fs::path& folder) {
             // write_aside returns the name it actually wrote, checked below to be in the folder
             // it was given.
             const fs::path aside(write_aside((folder / "frame-00007.png").string(), bytes,
                                              "frame-00007.png"));
             EXPECT_EQ(aside.parent_path(), folder);
             return aside;
         }},
    };
    const Plant plants[] = {
        {"a link to another file",
         [](const fs::path& at, const fs::path& victim) { fs::create_symlink(victim, at); }},
        {"a link that leads nowhere yet",
         [](const fs::path& at, const fs::path& victim) {
             // A dangling link: writing through it would create made-through-a-link, which the
             // checks below require never to appear.
             fs::create_symlink(victim.parent_path() / "made-through-a-link", at);
         }},
        {"a FIFO", [](const fs::path& at, const fs::path&) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }},
    };
    for (const Writer& writer : writers) {
        for (const Plant& plant : plants) {
            SCOPED_TRACE(std::string(writer.name) + ", " + plant.name);
            // A new folder per pair keeps traps from one case out of the next.
            const testing::TemporaryDirectory folder("planted");
            const fs::path victim = folder.path() / "victim";
            std::ofstream(victim) << "secret";
            ::chmod(victim.c_str(), 0600);
            const auto names = writer.foreseeable(folder.path());
            // Traps exist before the write, so the writer meets them when it picks a name.
            for (const fs::path& name : names) plant.make(name, victim);
            const fs::path written = writer.write(folder.path());
            EXPECT_EQ(testing::read_file(written), "new");
            // symlink_status does not follow links, so a result that was itself a link would fail
            // here even if it led to "new".
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(written)));
            EXPECT_EQ(testing::read_file(victim), "secret");
            // The mode is checked apart from the bytes, since a chmod through a link would change
            // the victim's mode without touching its content.
            EXPECT_EQ(mode_of(victim), 0600u);
            EXPECT_FALSE(fs::exists(folder.path() / "made-through-a-link"));
            for (const fs::path& name : names) {
                // symlink_status still sees a dangling link as a link, where plain status would
                // report nothing there.
                const auto kind = fs::symlink_status(name).type();
                EXPECT_TRUE(kind == fs::file_type::symlink || kind == fs::file_type::fifo) << name;
            }
        }
    }
}

// With umask 022, create_new_file without a mode gives 0644, and with 0640 gives exactly 0640.
TEST(FileWriting, ANewFileIsMadeExclusivelyWithTheModeSetOnItsDescriptor) {
    const testing::TemporaryDirectory folder("new-file");
    // The old mask is put back right after both files are made, before any assertion can end the
    // test early.
    const mode_t before = ::umask(022);
    const NewFile umasked = create_new_file(folder.path().string(), ".made.");
    const NewFile kept = create_new_file(folder.path().string(), ".made.", 0640);
    ::umask(before);
    // Each result must be a hidden name starting with .made. and ending in .partial inside the
    // folder, with a descriptor this test has to close.
    for (const NewFile* made : {&umasked, &kept}) {
        ASSERT_GE(made->descriptor, 0);
        ::close(made->descriptor);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(made->path)));
        EXPECT_EQ(fs::path(made->path).parent_path(), folder.path());
        EXPECT_TRUE(fs::path(made->path).filename().string().starts_with(".made."));
        EXPECT_TRUE(made->path.ends_with(".partial"));
    }
    // Two calls with the same prefix still give distinct names.
    EXPECT_NE(umasked.path, kept.path);
    EXPECT_EQ(mode_of(umasked.path), 0644u);
    EXPECT_EQ(mode_of(kept.path), 0640u);
}

TEST(FileWriting, AFileWrittenAgainKeepsItsModeEvenWhereAnotherFileWouldGiveAWiderOne) {
    const testing::TemporaryDirectory folder("kept-mode");
    const fs::path out = folder.path() / "out.keys";
    std::ofstream(out) << "old";
    ::chmod(out.c_str(), 0600);
    // The rewrite must keep 0600 rather than take whatever mode a newly created file would get.
    write_file_atomically(out.string(), bytes, "never replaced");
    EXPECT_EQ(testing::read_file(out), "new");
    EXPECT_EQ(mode_of(out), 0600u);
    // Nothing of ours is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

// What a killed writer left aside is found again by its name, and no other name is taken for it.
TEST(FileWriting, ATemporaryNameTellsWhatItWasWrittenBeside) {
    const testing::TemporaryDirectory folder("aside");
    const fs::path made(write_aside((folder.path() / "frame-00042.png").string(), bytes, "frame"));
    // aside_of gives back the name a temporary file was written beside.
    EXPECT_EQ(aside_of(made.filename().string()), std::optional<std::string>("frame-00042.png"));
    // Each rejection shows part of the required form: a leading dot, the target name, a dot,
    // exactly twelve lowercase hex digits and .partial; wrong case, eleven digits, no leading dot
    // or an empty target all give nullopt.
    for (const char* other : {"frame-00042.png", "frame-00042.png.partial", ".frame-00042.png.partial",
                              ".frame-00042.png.0123456789ab", ".x.0123456789aB.partial",
                              ".x.0123456789a.partial", "x.0123456789ab.partial", ".0123456789ab.partial"}) {
        EXPECT_EQ(aside_of(other), std::nullopt) << other;
    }
    // Dots inside the target are kept: everything between the leading dot and the digit part is
    // the name, here a.b.
    EXPECT_EQ(aside_of(".a.b.0123456789ab.partial"), std::optional<std::string>("a.b"));
}

}  // namespace
}  // namespace brelvik::file_writing
