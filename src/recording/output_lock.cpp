// Holding a capture's output folder or file with flock.
#include "recording/output_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <utility>

#include "file_writing/file_writing.hpp"
#include "file_writing/output_refused.hpp"

namespace brelvik::recording {

namespace {

// true when this descriptor now holds the lock, false when another process does.
bool try_lock(int descriptor, bool shared = false) {
    // LOCK_NB means this never waits. The call is retried on EINTR, and EWOULDBLOCK means another
    // open file holds the lock.
    while (::flock(descriptor, (shared ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno == EWOULDBLOCK) return false;
        throw std::runtime_error(std::string("cannot lock: ") + std::strerror(errno));
    }
    return true;
}

// Always throws. The default wording remains when lstat fails or foreign_node gives null, and
// lstat is used so that a link is named as a link rather than as its target.
[[noreturn]] void refuse_beside(const std::string& path, const std::string& named) {
    struct stat status {};
    const char* node = "neither a file nor a folder";
    if (::lstat(path.c_str(), &status) == 0) {
        if (S_ISLNK(status.st_mode)) {
            node = "a symbolic link";
        } else if (const char* kind = file_writing::foreign_node(path)) {
            node = kind;
        }
    }
    throw file_writing::OutputRefused(
        "cannot write " + named + ": " + std::filesystem::path(path).filename().string() +
        " beside it is " + node + ", which the capture never replaces; give another name");
}

// stat follows links and compares device and inode with the held descriptor. It gives false when
// either call fails, for instance when the path has been removed.
bool same_file(int descriptor, const std::string& path) {
    struct stat held {};
    struct stat named {};
    return ::fstat(descriptor, &held) == 0 && ::stat(path.c_str(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

}  // namespace

OutputLock OutputLock::of_folder(const std::string& folder, bool shared) {
    // O_DIRECTORY makes the open fail on anything but a folder.
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        throw std::runtime_error("cannot write frames into " + folder + ": " +
                                 std::strerror(errno));
    }
    // Wrapped before locking, so a refusal still closes the descriptor in the destructor.
    OutputLock lock(descriptor, folder);
    if (!try_lock(descriptor, shared)) {
        throw std::runtime_error("another capture is writing into the folder " + folder +
                                 "; wait for it to end or give another folder");
    }
    return lock;
}

OutputLock OutputLock::of_file(const std::string& path, const std::string& named) {
    // A holder that removes the file as it ends leaves a lock on a name that no longer exists:
    // such a lock is taken again on the file now at the path.
    for (;;) {
        // Never through a link, nor waiting for a FIFO's reader: only a regular file is ours.
        const int descriptor =
            ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
        // ELOOP is the O_NOFOLLOW failure on a symbolic link, and ENXIO the O_NONBLOCK failure on
        // a FIFO with no reader. Both fall through to refuse_beside, which names what stands
        // there.
        if (descriptor < 0 && errno != ELOOP && errno != ENXIO) {
            throw std::runtime_error("cannot write " + named + ": " + std::strerror(errno));
        }
        struct stat status {};
        const bool regular =
            descriptor >= 0 && ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
        if (!regular) {
            if (descriptor >= 0) ::close(descriptor);
            refuse_beside(path, named);
        }
        // Another user's file, or a second name of some other file, was put there by someone: the
        // video would be written into it.
        if (status.st_uid != ::geteuid() || status.st_nlink != 1) {
            ::close(descriptor);
            throw file_writing::OutputRefused(
                "cannot write " + named + ": " + std::filesystem::path(path).filename().string() +
                " beside it is a file that " +
                (status.st_uid != ::geteuid() ? "another user owns" : "has other names") +
                ", which the capture never writes into; give another name");
        }
        // Owned before locking, so both the throw below and a retry of the loop close this
        // descriptor.
        OutputLock lock(descriptor, path);
        if (!try_lock(descriptor)) {
            throw std::runtime_error("another capture is writing " + named +
                                     "; wait for it to end or give another name");
        }
        // If the path now names another file, its holder removed or replaced it, and the loop
        // opens and locks the new one.
        if (same_file(descriptor, path)) return lock;
    }
}

OutputLock OutputLock::of_new_file(const std::string& beside) {
    const std::filesystem::path where(beside);
    // A bare name has an empty parent, so "." is used. For "out/demo.mp4" the folder is "out" and
    // the prefix ".demo.mp4.".
    std::string folder = where.parent_path().string();
    if (folder.empty()) folder = ".";
    file_writing::NewFile made;
    try {
        made = file_writing::create_new_file(folder, "." + where.filename().string() + ".");
    } catch (const std::runtime_error& error) {
        throw std::runtime_error("cannot write " + beside + ": " + error.what());
    }
    OutputLock lock(made.descriptor, std::move(made.path));
    // No one else has the name: the lock is only for the file's life, as the other outputs'.
    try_lock(lock.descriptor_);
    return lock;
}

std::string OutputLock::held_path() const {
    // The process id is spelled out rather than "self", because ffmpeg and ffprobe open this path,
    // and in them /proc/self would be their own process.
    return "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(descriptor_);
}

void OutputLock::name_as(const std::string& partial, const std::string& target,
                         const std::string& named, std::string_view never_replaced) const {
    // The descriptor gets a second name first, so that the rename moves this very file. If the
    // rename fails, that extra name is removed so nothing is left beside the target.
    const std::string linked = file_writing::link_aside(descriptor_, target, named);
    try {
        file_writing::rename_into_place(linked, target, named, never_replaced);
    } catch (...) {
        ::unlink(linked.c_str());
        throw;
    }
    // The partial name is removed only while it still leads to the held file, so a file another
    // capture has put there since is left alone.
    if (same_file(descriptor_, partial)) ::unlink(partial.c_str());
}

std::string OutputLock::name_fresh(const std::string& partial,
                                   const std::string& first_name) const {
    const std::filesystem::path first(first_name);
    std::string folder = first.parent_path().string();
    if (folder.empty()) folder = ".";
    // For "out/demo.mp4" this searches "out" with stem "demo" and extension ".mp4".
    const std::string named =
        file_writing::link_new_name("/proc/self/fd/" + std::to_string(descriptor_), folder,
                                    first.stem().string(), first.extension().string());
    if (same_file(descriptor_, partial)) ::unlink(partial.c_str());
    return named;
}

void refuse_replacing(const std::string& target, const std::string& named, bool overwrite) {
    std::error_code error;
    // symlink_status does not follow links, so a dangling link at the target counts as existing.
    if (overwrite || !std::filesystem::exists(std::filesystem::symlink_status(target, error)))
        return;
    throw std::runtime_error(named + " exists; give --overwrite to replace it");
}

OutputLock::OutputLock(OutputLock&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)), path_(std::move(other.path_)) {}

OutputLock& OutputLock::operator=(OutputLock&& other) noexcept {
    if (this != &other) {
        // Closing the held descriptor releases its lock before this object takes the other's.
        if (descriptor_ >= 0) ::close(descriptor_);
        descriptor_ = std::exchange(other.descriptor_, -1);
        path_ = std::move(other.path_);
    }
    return *this;
}

OutputLock::~OutputLock() {
    // The descriptor is opened with O_CLOEXEC, so children do not inherit it, and closing it here
    // drops the flock.
    if (descriptor_ >= 0) ::close(descriptor_);
}

}  // namespace brelvik::recording
