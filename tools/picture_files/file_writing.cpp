// Whole-file writes for the capture's outputs.
#include "picture_files/file_writing.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace brelvik::picture_files {

namespace {

// 0, or the error that stopped the write.
int write_fully(int descriptor, const std::uint8_t* bytes, std::size_t count) {
    // A short write moves past what was written and loops for the rest: for 10 bytes of which 4
    // are written, the next call writes the remaining 6.
    while (count > 0) {
        const ssize_t written = ::write(descriptor, bytes, count);
        if (written < 0) {
            // A signal interrupted the call before it wrote anything, so the same bytes are tried
            // again.
            if (errno == EINTR) continue;
            return errno;
        }
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
    return 0;
}

}  // namespace

void write_all(int descriptor, const std::uint8_t* bytes, std::size_t count, const char* what) {
    if (const int failure = write_fully(descriptor, bytes, count); failure != 0) {
        throw std::runtime_error(std::string("cannot write to ") + what + ": " +
                                 std::strerror(failure));
    }
}

void write_whole_file(const std::string& path, const std::vector<std::uint8_t>& bytes,
                      const std::string& named) {
    // O_TRUNC empties any file already at path. The mode 0644 is then narrowed by the umask.
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor < 0) {
        throw std::runtime_error("cannot write " + named + ": " + std::strerror(errno));
    }
    int failure = write_fully(descriptor, bytes.data(), bytes.size());
    // close() is checked as well, since a write error can first show there. An earlier write error
    // is kept in preference to the close error.
    if (::close(descriptor) != 0 && failure == 0) failure = errno;
    if (failure != 0) {
        // The half-written file is removed so that no partial file is left at path.
        std::remove(path.c_str());
        throw std::runtime_error("cannot write " + named + ": " + std::strerror(failure));
    }
}

void write_whole_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    write_whole_file(path, bytes, path);
}

void write_file_atomically(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    // Two programs writing one name at once each write their own whole file; the last rename wins.
    const std::string partial = path + ".partial-" + std::to_string(::getpid());
    // Errors name path, the user's name, rather than the temporary one.
    write_whole_file(partial, bytes, path);
    // The rename puts the whole new file at path in one step, so readers see either the old file
    // or the new one.
    if (std::rename(partial.c_str(), path.c_str()) != 0) {
        const int failure = errno;
        std::remove(partial.c_str());
        throw std::runtime_error("cannot write " + path + ": " + std::strerror(failure));
    }
}

std::string write_new_file(const std::string& folder, const std::string& stem,
                           const std::string& extension, const std::vector<std::uint8_t>& bytes) {
    const std::filesystem::path base(folder);
    // The temporary name starts with a dot and carries the process id, so two processes writing
    // the same stem do not share it.
    const std::string partial =
        (base / ("." + stem + "-" + std::to_string(::getpid()) + ".partial")).string();
    write_whole_file(partial, bytes, (base / (stem + extension)).string());
    // A hard link takes a name only if it is free, so no other file is ever replaced, even one
    // made between a look and a rename.
    constexpr int tries = 10000;
    // Names are tried in order: for stem "frame" and extension ".png" these are frame.png,
    // frame-1.png, up to frame-9999.png.
    for (int suffix = 0; suffix < tries; ++suffix) {
        const std::string name =
            stem + (suffix == 0 ? "" : "-" + std::to_string(suffix)) + extension;
        const std::string path = (base / name).string();
        if (::link(partial.c_str(), path.c_str()) == 0) {
            // The file now has its final name, so dropping the temporary link leaves exactly one
            // name.
            std::remove(partial.c_str());
            return path;
        }
        // Any error other than a name that is taken ends the search, since a later name would fail
        // the same way.
        if (errno != EEXIST) {
            const int failure = errno;
            std::remove(partial.c_str());
            throw std::runtime_error("cannot write " + path + ": " + std::strerror(failure));
        }
    }
    std::remove(partial.c_str());
    throw std::runtime_error("cannot write " + (base / (stem + extension)).string() +
                             ": every numbered name is taken");
}

void ensure_writable_file(const std::string& path) {
    std::error_code ignored;
    // The error is ignored: a path that cannot be checked counts as not a folder and is left for
    // fopen to judge.
    if (std::filesystem::is_directory(path, ignored)) {
        throw std::runtime_error("cannot write " + path +
                                 ": it is a folder, and a file name is needed here");
    }
    // The probe sits beside path and tests whether a file can be created in its folder without
    // touching path itself.
    const std::string probe = path + ".probe";
    FILE* file = std::fopen(probe.c_str(), "wb");
    if (file == nullptr)
        throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
    std::fclose(file);
    std::remove(probe.c_str());
}

}  // namespace brelvik::picture_files
