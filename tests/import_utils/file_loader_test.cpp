// Reading shader files whole, and the exact reports of the ways it fails.
#include "import_utils/file_loader.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "diagnostics/fatal_error.hpp"
#include "support/temporary_directory.hpp"

namespace brelvik::import_utils {
namespace {

// Each test gets its own temporary directory, which it writes shader files into and then loads
// them back.
class FileLoaderTest : public ::testing::Test {
protected:
    // Binary mode keeps CR LF and NUL bytes as given. The ofstream is a temporary, so the file is
    // closed before the path is returned.
    std::string write(const std::string& name, const std::string& bytes) {
        const auto path = directory_ / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    // The FatalError text is returned whole. "no failure" makes a load that does not throw show up
    // as a mismatch.
    static std::string failure_of(const std::string& path) {
        try {
            load_shader_source(path);
        } catch (const FatalError& error) {
            return error.what();
        }
        return "no failure";
    }

    testing::TemporaryDirectory scratch_{"loader"};
    // This is a reference into scratch_, so it must stay declared after scratch_, which is then
    // built first.
    const std::filesystem::path& directory_ = scratch_.path();
};

TEST_F(FileLoaderTest, ReturnsTheBytesUnchanged) {
    // The empty file, a byte order mark with CR LF, an embedded NUL and multibyte UTF-8 must all
    // come back byte for byte. The NUL case gives its length of 15 so the literal is not cut short
    // at the NUL.
    const std::string cases[] = {
        "",
        "#version 330\nvoid main() {}\n",
        "\xef\xbb\xbf#version 330\r\nvoid main() {}",
        std::string("with a \0 inside", 15),
        "// caf\xc3\xa9 \xe2\x9c\x93\n",
    };
    for (const std::string& bytes : cases) {
        EXPECT_EQ(load_shader_source(write("shader.frag", bytes)), bytes);
    }
}

TEST_F(FileLoaderTest, ReadsAFileLargerThanOneChunk) {
    const std::string bytes(100000, 'x');
    EXPECT_EQ(load_shader_source(write("big.frag", bytes)), bytes);
}

// Each report is "Error loading file: ", then the path, then "\nError: " and the reason, with the
// OS error number where there is one.
TEST_F(FileLoaderTest, ReportsEachFailureWithThePathAsGiven) {
    const std::string missing = (directory_ / "missing.frag").string();
    EXPECT_EQ(failure_of(missing),
              "Error loading file: " + missing + "\nError: No such file or directory (os error 2)");

    // The same words on Windows, whose C runtime answers a folder with its code for access.
    EXPECT_EQ(failure_of(directory_.string()), "Error loading file: " + directory_.string() +
                                                   "\nError: Is a directory (os error 21)");
#ifndef _WIN32

    // A symlink that points at itself makes the open fail with the link loop error, which this
    // check expects only off Windows.
    const std::string loop = (directory_ / "loop").string();
    std::filesystem::create_symlink(loop, loop);
    EXPECT_EQ(failure_of(loop), "Error loading file: " + loop +
                                    "\nError: Too many levels of symbolic links (os error 40)");
#endif

    // A stray 0xff byte in a comment still fails the whole file as invalid UTF-8.
    const std::string invalid = write("bad.frag", "void main() {} // \xff comment\n");
    EXPECT_EQ(failure_of(invalid),
              "Error loading file: " + invalid + "\nError: stream did not contain valid UTF-8");

    // An encoded surrogate is refused with the same words as any other invalid UTF-8.
    const std::string surrogate = write("surrogate.frag", "// \xed\xa0\x80\n");
    EXPECT_EQ(failure_of(surrogate),
              "Error loading file: " + surrogate + "\nError: stream did not contain valid UTF-8");
}

// A relative path is reported exactly as passed, without being made absolute.
TEST_F(FileLoaderTest, ShowsARelativePathExactlyAsPassed) {
    EXPECT_EQ(failure_of("./src/no/such/file.vert"),
              "Error loading file: ./src/no/such/file.vert\nError: No such file or directory (os "
              "error 2)");
}

// The page fetches its files: the bytes it got go under the same rule, and a failure to get them
// reads as the loader's own.
TEST_F(FileLoaderTest, BytesGotElsewhereMeetTheSameRuleAndWords) {
    // The lead byte 0xC3 followed by '(' is invalid UTF-8. take_shader_text must give the same
    // description for these bytes as loading them from the file does.
    const std::string invalid = "void main() {}\xC3(";
    const std::string path = write("invalid.frag", invalid);
    EXPECT_EQ(std::get<LoadError>(take_shader_text(path, invalid)).description, failure_of(path));
    EXPECT_EQ(std::get<std::string>(take_shader_text("x.frag", "\xEF\xBB\xBFok\r\n")),
              "\xEF\xBB\xBFok\r\n");
    const std::string missing = (directory_ / "missing.frag").string();
    // The reason is whatever follows "\nError: ", whose 8 characters are skipped. load_error must
    // rebuild the loader's full message from the path and this reason.
    const std::string reason =
        failure_of(missing).substr(failure_of(missing).find("\nError: ") + 8);
    EXPECT_EQ(load_error(missing, reason).description, failure_of(missing));
}

}  // namespace
}  // namespace brelvik::import_utils
