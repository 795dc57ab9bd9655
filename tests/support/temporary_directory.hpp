// A directory of a test's own below the system's temporary folder, removed with everything in it.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

namespace brelvik::testing {

// The file is read as raw bytes, and an unreadable file gives an empty string.
inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    return content.str();
}

class TemporaryDirectory {
public:
    explicit TemporaryDirectory(const std::string& purpose) {
        // The process id keeps parallel test binaries apart, and the counter keeps several
        // directories within one process apart, for instance brelvik-capture-4242-0 and then
        // brelvik-capture-4242-1.
        static int counter = 0;
        path_ = std::filesystem::temp_directory_path() /
                ("brelvik-" + purpose + "-" + std::to_string(::getpid()) + "-" +
                 std::to_string(counter++));
        // create_directories throws std::filesystem::error when the directory cannot be made.
        std::filesystem::create_directories(path_);
    }
    ~TemporaryDirectory() {
        // Removal errors are swallowed so that the destructor never throws.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    // Copying is deleted so that exactly one object removes the directory.
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace brelvik::testing
