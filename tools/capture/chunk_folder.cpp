// The shared folder of a capture's chunks: its identity file and the chunks' locks on it.
#include "capture/chunk_folder.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "file_writing/file_writing.hpp"

namespace brelvik::capture {

namespace {

[[noreturn]] void fail(const std::string& folder, const std::string& reason) {
    throw std::runtime_error("cannot write frames into " + folder + ": " + reason);
}

// The identity file's text, read without following a link or waiting on a FIFO.
std::string read_identity(const std::string& folder, const std::string& path, int descriptor) {
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > 4096)
        fail(folder, ChunkFolder::identity_name + " in it is not a capture's");
    std::string text(static_cast<std::size_t>(status.st_size), '\0');
    if (::pread(descriptor, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size()))
        fail(folder, "cannot read " + path + ": " + std::strerror(errno));
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

// Names the folder's capture, whole or not at all; a name another chunk was quicker to take stays
// its own.
void name_capture(const std::string& path, const CaptureIdentity& identity) {
    const std::string text = identity.text() + "\n";
    file_writing::write_if_free(path, std::vector<std::uint8_t>(text.begin(), text.end()), 0644);
}

}  // namespace

ChunkFolder::ChunkFolder(const std::string& folder, const CaptureIdentity& identity,
                         const FrameSpan& frames) {
    const std::string path = folder + "/" + identity_name;
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, error))) {
        // A folder that already holds frames with no name for them holds another capture's.
        for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
             entry.increment(error)) {
            const std::string name = entry->path().filename().string();
            if (name.starts_with("frame-")) {
                throw std::runtime_error("the folder " + folder +
                                         " already holds frames of another capture (" + name +
                                         "); empty it or give another folder");
            }
        }
        name_capture(path, identity);
    }
    descriptor_ = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor_ < 0) fail(folder, identity_name + " in it: " + std::strerror(errno));
    const auto named = CaptureIdentity::read(read_identity(folder, path, descriptor_));
    if (!named) {
        ::close(descriptor_);
        fail(folder, identity_name + " in it is not a capture's");
    }
    if (const std::string differs = identity.difference(*named); !differs.empty()) {
        ::close(descriptor_);
        throw std::runtime_error("the folder " + folder +
                                 " holds the frames of another capture, which differs in " +
                                 differs + "; give another folder");
    }
    // A byte of the file per frame: chunks whose frames overlap hold overlapping bytes.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>(frames.first);
    lock.l_len = static_cast<off_t>(frames.count());
    while (::fcntl(descriptor_, F_OFD_SETLK, &lock) != 0) {
        if (errno == EINTR) continue;
        const int failure = errno;
        ::close(descriptor_);
        if (failure == EAGAIN || failure == EACCES) {
            throw std::runtime_error("another task is writing frames " +
                                     std::to_string(frames.first) + "-" +
                                     std::to_string(frames.last) + " into " + folder +
                                     "; wait for it to end or give other frames");
        }
        fail(folder, std::string("cannot lock ") + identity_name + ": " + std::strerror(failure));
    }
}

ChunkFolder::~ChunkFolder() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

}  // namespace brelvik::capture
