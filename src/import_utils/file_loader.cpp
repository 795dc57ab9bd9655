// Shader source loading with the system's own error texts.
#include "import_utils/file_loader.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utf8/checked.h>

#include <cerrno>
#include <system_error>

#include "diagnostics/fatal_error.hpp"

namespace brelvik::import_utils {

LoadError load_error(std::string_view path, std::string_view reason) {
    return LoadError{"Error loading file: " + std::string(path) +
                     "\nError: " + std::string(reason)};
}

namespace {

[[noreturn]] void fail(std::string_view path, const std::string& description) {
    throw FatalError(load_error(path, description).description);
}

constexpr std::string_view not_utf8 = "stream did not contain valid UTF-8";

#ifdef _WIN32
// Binary, so that the C runtime leaves line endings as they are: the text is taken byte for byte.
constexpr int read_flags = O_RDONLY | O_BINARY;
// Windows has no FIFOs among files that a read could wait on for ever.
constexpr int nonblocking_read_flags = read_flags;
#else
constexpr int read_flags = O_RDONLY | O_CLOEXEC;
// Non-blocking, so that opening a FIFO with no writer returns at once; the check that follows
// then refuses it before any read.
constexpr int nonblocking_read_flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
#endif

bool is_utf8(const std::string& content) { return utf8::is_valid(content.begin(), content.end()); }

std::string describe_os_error(int code) {
    return std::generic_category().message(code) + " (os error " + std::to_string(code) + ")";
}

// Why opening the path failed, in the words of Linux's: Windows's C runtime refuses to open a
// folder with its code for access, where the cause is the folder.
int open_failure(const std::string& path) {
    const int code = errno;
#ifdef _WIN32
    struct stat status {};
    if (code == EACCES && ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
        return EISDIR;
#else
    (void)path;
#endif
    return code;
}

// Closes the descriptor on every path out of the loader.
class OpenFile {
public:
    explicit OpenFile(int descriptor) : descriptor_(descriptor) {}
    ~OpenFile() { ::close(descriptor_); }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int descriptor() const { return descriptor_; }

private:
    int descriptor_;
};

// The bytes of an open file, valid UTF-8, or a fatal error naming the path.
std::string read_open_file(std::string_view path, const OpenFile& file) {
    std::string content;
    char chunk[16384];
    for (;;) {
        const ssize_t count = ::read(file.descriptor(), chunk, sizeof chunk);
        if (count < 0) {
            if (errno == EINTR) continue;
            fail(path, describe_os_error(errno));
        }
        if (count == 0) break;
        content.append(chunk, static_cast<std::size_t>(count));
    }
    if (!is_utf8(content)) fail(path, std::string(not_utf8));
    return content;
}

}  // namespace

std::string load_shader_source(std::string_view path) {
    const std::string path_text(path);
    const int descriptor = ::open(path_text.c_str(), read_flags);
    if (descriptor < 0) fail(path, describe_os_error(open_failure(path_text)));
    const OpenFile file(descriptor);
    return read_open_file(path, file);
}

LoadedText read_shader_text(std::string_view path) {
    try {
        const std::string path_text(path);
        const int descriptor = ::open(path_text.c_str(), nonblocking_read_flags);
        if (descriptor < 0) fail(path, describe_os_error(open_failure(path_text)));
        const OpenFile file(descriptor);
        struct stat status {};
        if (::fstat(descriptor, &status) != 0) fail(path, describe_os_error(errno));
        if (!S_ISREG(status.st_mode)) fail(path, "not a regular file");
        return read_open_file(path, file);
    } catch (const FatalError& error) {
        return LoadError{error.what()};
    }
}

LoadedText take_shader_text(std::string_view path, std::string bytes) {
    if (!is_utf8(bytes)) return load_error(path, not_utf8);
    return bytes;
}

}  // namespace brelvik::import_utils
