// Writing files so that a failure never leaves part of one under its final name, for the tools'
// outputs and the keys file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brelvik::file_writing {

// Writes all the bytes to the descriptor, resuming after signals; throws with what it names.
void write_all(int descriptor, const std::uint8_t* bytes, std::size_t count, const char* what);

// Makes a file of ours in the folder, named prefix + random letters + ".partial", that no one else
// had: made exclusively, so a link, a FIFO or a file planted under a name it might take is never
// opened (another name is tried). Its permissions are mode, set on the descriptor, or, without
// one, what the umask leaves of read and write for all. The descriptor, and the path made.
struct NewFile {
    int descriptor = -1;
    std::string path;
};
NewFile create_new_file(const std::string& folder, const std::string& prefix,
                        std::optional<unsigned> mode = std::nullopt);

// The name of the file that a temporary file of write_aside's stood beside, from the temporary's
// own name ("." + that name + "." + its letters + ".partial"); nothing for any other name. For
// finding what a process killed outright left.
std::optional<std::string> aside_of(std::string_view temporary_name);

// Writes the bytes to a new file of ours beside target (in its folder, as create_new_file makes
// it) and returns its path; a failure removes what was written and throws, naming named: the name
// the user gave.
std::string write_aside(const std::string& target, const std::vector<std::uint8_t>& bytes,
                        const std::string& named, std::optional<unsigned> mode = std::nullopt);

// Gives the open file a second name beside target, made exclusively as create_new_file's are (a
// hard link through the descriptor, so whatever has been done to the file's first name since it
// was opened, the name made is this file's), and returns it; throws naming named.
std::string link_aside(int descriptor, const std::string& target, const std::string& named);

// Writes the bytes to a new file of ours beside the file that the path names (where its symbolic
// links lead) and renames it to that file, so a link stays a link. Throws
// OutputRefused when something other than a regular file stands there, then or at the rename.
// A file written again keeps its permissions; a new one has those the umask leaves.
// A refusal goes on after what stands there with never_replaced, as in "which the capture never
// replaces; give another name": each program has its own way out.
void write_file_atomically(const std::string& path, const std::vector<std::uint8_t>& bytes,
                           std::string_view never_replaced);

// Where writing to the path lands: the path itself, or the end of its chain of symbolic links
// (relative ones read from their own folder); it exists as no link, or not at all.
std::string linked_target(const std::string& path);

// "a FIFO", "a character device" and so on for what stands at the path when it is neither a
// regular file nor a folder; nullptr for those and for nothing.
const char* foreign_node(const std::string& path);

// The error that creating a file in the folder meets, or 0. The file tried has no name at all
// where the system allows it, and is gone at once either way.
int folder_refuses_files(const std::string& folder);

// Renames the partial file to the target, unless something other than a regular file stands at
// the target by then, even one that appears in between: that throws OutputRefused, naming named,
// and leaves the partial file to the caller.
void rename_into_place(const std::string& partial, const std::string& target,
                       const std::string& named, std::string_view never_replaced);

// Writes the bytes whole under the path only if that name is free (aside first, then a hard link,
// which never takes a name that is taken, even one taken between a look and the write): false,
// with nothing written, when it is taken. Permissions as create_new_file's. Throws naming the path.
bool write_if_free(const std::string& path, const std::vector<std::uint8_t>& bytes,
                   std::optional<unsigned> mode = std::nullopt);

// Gives the file at from (a file's path, or an open file's /proc/self/fd path) a second name in the
// folder: stem + extension, or, when that name is taken, stem-1, stem-2 and so on, never a name
// that is taken, even one taken between a look and the link. The name made; throws with the reason.
std::string link_new_name(const std::string& from, const std::string& folder,
                          const std::string& stem, const std::string& extension);

// Writes the bytes whole into the folder as stem + extension, or, when that name is taken, as
// stem-1, stem-2 and so on: an existing file is never replaced. The path written; throws with the
// reason.
std::string write_new_file(const std::string& folder, const std::string& stem,
                           const std::string& extension, const std::vector<std::uint8_t>& bytes);

// Checks, before anything is made, that a file can be written at the path: the file where its
// links lead, which a rename into that folder will replace. Says so when it is a folder; throws
// OutputRefused when it is a FIFO, a device or a socket. Errors name the path. The file written.
std::string writable_file_target(const std::string& path, std::string_view never_replaced);

}  // namespace brelvik::file_writing
