// Whole-file writes for the tools' outputs and the keys file.
#include "file_writing/file_writing.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <random>
#include <stdexcept>

#include "file_writing/output_refused.hpp"

namespace brelvik::file_writing {

namespace {

// 0, or the error that stopped the write.
int write_fully(int descriptor, const std::uint8_t* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t written = ::write(descriptor, bytes, count);
        if (written < 0) {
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

namespace {

// As aside_of reads them back.
constexpr std::size_t letters_made = 12;

// Letters no one can guess ahead, so that a name planted for us is unlikely to be met at all; an
// exclusive create makes one that is met harmless.
std::string random_letters() {
    static std::mutex mutex;
    static std::random_device device;
    const std::lock_guard lock(mutex);
    constexpr char digits[] = "0123456789abcdef";
    std::string letters;
    while (letters.size() < letters_made) {
        unsigned bits = device();
        for (int j = 0; j < 4 && letters.size() < letters_made; ++j, bits >>= 4)
            letters += digits[bits & 0xf];
    }
    return letters;
}

// The prefix of the names made beside a file: aside_of reads the file's name back from them.
std::string aside_prefix(const std::filesystem::path& target) {
    return "." + target.filename().string() + ".";
}

// Tries names in the folder, prefix + random letters + ".partial", until make(path) takes one: it
// returns 0 when it did, EEXIST (or EINTR) when the name was taken, another error to stop. Taken
// names, whatever stands there, are left alone. 0 and the name, or the error.
template <class Make>
int on_a_free_name(const std::string& folder, const std::string& prefix, Make make,
                   std::string& path) {
    const std::filesystem::path in(folder.empty() ? "." : folder);
    constexpr int tries = 100;
    for (int attempt = 0; attempt < tries; ++attempt) {
        path = (in / (prefix + random_letters() + ".partial")).string();
        const int failure = make(path);
        if (failure != EEXIST && failure != EINTR) return failure;
    }
    return EEXIST;
}

// 0 and the file made, or the error that stopped it.
int make_new_file(const std::string& folder, const std::string& prefix,
                  std::optional<unsigned> mode, NewFile& made) {
    int descriptor = -1;
    std::string path;
    const int failure = on_a_free_name(
        folder, prefix,
        [&](const std::string& name) {
            // As any program makes a file: what the user's umask leaves of read and write for all.
            descriptor =
                ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            return descriptor < 0 ? errno : 0;
        },
        path);
    if (failure != 0) return failure;
    if (mode && ::fchmod(descriptor, static_cast<mode_t>(*mode)) != 0) {
        const int chmod_failure = errno;
        ::close(descriptor);
        ::unlink(path.c_str());
        return chmod_failure;
    }
    made = {descriptor, path};
    return 0;
}

}  // namespace

NewFile create_new_file(const std::string& folder, const std::string& prefix,
                        std::optional<unsigned> mode) {
    NewFile made;
    if (const int failure = make_new_file(folder, prefix, mode, made); failure != 0)
        throw std::runtime_error(std::strerror(failure));
    return made;
}

std::optional<std::string> aside_of(std::string_view name) {
    constexpr std::string_view end = ".partial";
    if (!name.starts_with('.') || !name.ends_with(end)) return std::nullopt;
    name.remove_prefix(1);
    name.remove_suffix(end.size());
    if (name.size() < letters_made + 2 || name[name.size() - letters_made - 1] != '.')
        return std::nullopt;
    for (const char letter : name.substr(name.size() - letters_made)) {
        if (!((letter >= '0' && letter <= '9') || (letter >= 'a' && letter <= 'f')))
            return std::nullopt;
    }
    return std::string(name.substr(0, name.size() - letters_made - 1));
}

std::string write_aside(const std::string& target, const std::vector<std::uint8_t>& bytes,
                        const std::string& named, std::optional<unsigned> mode) {
    const std::filesystem::path where(target);
    NewFile made;
    try {
        made = create_new_file(where.parent_path().string(), aside_prefix(where), mode);
    } catch (const std::runtime_error& error) {
        throw std::runtime_error("cannot write " + named + ": " + error.what());
    }
    int failure = write_fully(made.descriptor, bytes.data(), bytes.size());
    if (::close(made.descriptor) != 0 && failure == 0) failure = errno;
    if (failure != 0) {
        ::unlink(made.path.c_str());
        throw std::runtime_error("cannot write " + named + ": " + std::strerror(failure));
    }
    return made.path;
}

std::string link_aside(int descriptor, const std::string& target, const std::string& named) {
    const std::filesystem::path where(target);
    const std::string from = "/proc/self/fd/" + std::to_string(descriptor);
    std::string path;
    const int failure = on_a_free_name(
        where.parent_path().string(), aside_prefix(where),
        [&](const std::string& name) {
            return ::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0
                       ? 0
                       : errno;
        },
        path);
    if (failure != 0) {
        throw std::runtime_error(
            "cannot write " + named + ": " +
            (failure == EEXIST ? "every name tried for a temporary file beside it was taken"
                               : std::strerror(failure)));
    }
    return path;
}

void write_file_atomically(const std::string& path, const std::vector<std::uint8_t>& bytes,
                           std::string_view never_replaced) {
    const std::string target = writable_file_target(path, never_replaced);
    // A file written again keeps who may read and write it, as an editor's save does.
    std::optional<unsigned> mode;
    struct stat standing {};
    if (::lstat(target.c_str(), &standing) == 0 && S_ISREG(standing.st_mode))
        mode = standing.st_mode & 0777;
    // Two programs writing one name at once each write their own whole file; the last rename wins.
    const std::string partial = write_aside(target, bytes, path, mode);
    try {
        rename_into_place(partial, target, path, never_replaced);
    } catch (...) {
        ::unlink(partial.c_str());
        throw;
    }
}

std::string linked_target(const std::string& path) {
    // As the system's own limit on links followed while opening a path.
    constexpr int most_links = 40;
    std::filesystem::path at(path);
    for (int followed = 0; followed <= most_links; ++followed) {
        struct stat status {};
        if (::lstat(at.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return at.string();
        std::error_code error;
        const std::filesystem::path leads_to = std::filesystem::read_symlink(at, error);
        if (error) return at.string();
        at = leads_to.is_absolute() ? leads_to : at.parent_path() / leads_to;
    }
    throw std::runtime_error("cannot write " + path + ": " + std::strerror(ELOOP));
}

namespace {

// What the mode says stands there, as a refusal names it.
const char* kind_of(mode_t mode) {
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISLNK(mode)) return "a symbolic link";
    return "neither a file nor a folder";
}

}  // namespace

const char* foreign_node(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return nullptr;
    if (S_ISREG(status.st_mode) || S_ISDIR(status.st_mode)) return nullptr;
    return kind_of(status.st_mode);
}

int folder_refuses_files(const std::string& folder) {
    const std::string in = folder.empty() ? "." : folder;
    int descriptor = ::open(in.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (descriptor >= 0) {
        ::close(descriptor);
        return 0;
    }
    // A file system without unnamed files: a named one of this process, made only where free.
    if (errno != EOPNOTSUPP && errno != EISDIR) return errno;
    NewFile probe;
    if (const int failure = make_new_file(in, ".brelvik-probe-", std::nullopt, probe); failure != 0)
        return failure;
    ::close(probe.descriptor);
    ::unlink(probe.path.c_str());
    return 0;
}

namespace {

[[noreturn]] void refuse(const std::string& named, const char* node,
                         std::string_view never_replaced) {
    throw OutputRefused("cannot write " + named + ": it is " + node + ", " +
                        std::string(never_replaced));
}

}  // namespace

void rename_into_place(const std::string& partial, const std::string& target,
                       const std::string& named, std::string_view never_replaced) {
    // A name that was free is taken only while it still is, so a node made there meanwhile stays;
    // one that appears between the look and the rename is looked at again.
    constexpr int looks = 3;
    for (int look = 0; look < looks; ++look) {
        struct stat status {};
        const bool standing = ::lstat(target.c_str(), &status) == 0;
        if (standing && !S_ISREG(status.st_mode))
            refuse(named, kind_of(status.st_mode), never_replaced);
        int renamed = standing ? std::rename(partial.c_str(), target.c_str())
                               : ::renameat2(AT_FDCWD, partial.c_str(), AT_FDCWD, target.c_str(),
                                             RENAME_NOREPLACE);
        // A file system without the flag: the look just made stands for it.
        if (renamed != 0 && !standing && errno == EINVAL)
            renamed = std::rename(partial.c_str(), target.c_str());
        if (renamed == 0) return;
        if (errno != EEXIST)
            throw std::runtime_error("cannot write " + named + ": " + std::strerror(errno));
    }
    throw std::runtime_error("cannot write " + named + ": the name keeps changing meanwhile");
}

bool write_if_free(const std::string& path, const std::vector<std::uint8_t>& bytes,
                   std::optional<unsigned> mode) {
    const std::string partial = write_aside(path, bytes, path, mode);
    const int failure = ::link(partial.c_str(), path.c_str()) == 0 ? 0 : errno;
    ::unlink(partial.c_str());
    if (failure == EEXIST) return false;
    if (failure != 0)
        throw std::runtime_error("cannot write " + path + ": " + std::strerror(failure));
    return true;
}

std::string link_new_name(const std::string& from, const std::string& folder,
                          const std::string& stem, const std::string& extension) {
    const std::filesystem::path base(folder);
    // A hard link takes a name only if it is free, so no other file is ever replaced, even one
    // made between a look and a rename.
    constexpr int tries = 10000;
    for (int suffix = 0; suffix < tries; ++suffix) {
        const std::string name =
            stem + (suffix == 0 ? "" : "-" + std::to_string(suffix)) + extension;
        const std::string path = (base / name).string();
        if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return path;
        if (errno != EEXIST)
            throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
    }
    throw std::runtime_error("cannot write " + (base / (stem + extension)).string() +
                             ": every numbered name is taken");
}

std::string write_new_file(const std::string& folder, const std::string& stem,
                           const std::string& extension, const std::vector<std::uint8_t>& bytes) {
    const std::string named = (std::filesystem::path(folder) / (stem + extension)).string();
    const std::string partial = write_aside(named, bytes, named);
    try {
        const std::string path = link_new_name(partial, folder, stem, extension);
        ::unlink(partial.c_str());
        return path;
    } catch (...) {
        ::unlink(partial.c_str());
        throw;
    }
}

std::string writable_file_target(const std::string& path, std::string_view never_replaced) {
    const std::string target = linked_target(path);
    std::error_code ignored;
    if (std::filesystem::is_directory(target, ignored)) {
        throw std::runtime_error("cannot write " + path +
                                 ": it is a folder, and a file name is needed here");
    }
    if (const char* node = foreign_node(target)) refuse(path, node, never_replaced);
    if (const int failure = folder_refuses_files(std::filesystem::path(target).parent_path()))
        throw std::runtime_error("cannot write " + path + ": " + std::strerror(failure));
    return target;
}

}  // namespace brelvik::file_writing
