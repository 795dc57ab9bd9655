// Writing files so that a failure never leaves part of one under its final name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace brelvik::picture_files {

// Writes all the bytes to the descriptor, resuming after signals; throws with what it names.
void write_all(int descriptor, const std::uint8_t* bytes, std::size_t count, const char* what);

// Writes the bytes to the path; a failure removes what was written and throws, naming named: the
// name the user gave, where path is a temporary one of ours beside it.
void write_whole_file(const std::string& path, const std::vector<std::uint8_t>& bytes,
                      const std::string& named);
void write_whole_file(const std::string& path, const std::vector<std::uint8_t>& bytes);

// Writes the bytes to a temporary name of this process beside the path and renames it to the path.
void write_file_atomically(const std::string& path, const std::vector<std::uint8_t>& bytes);

// Writes the bytes whole into the folder as stem + extension, or, when that name is taken, as
// stem-1, stem-2 and so on: an existing file is never replaced. The path written; throws with the
// reason.
std::string write_new_file(const std::string& folder, const std::string& stem,
                           const std::string& extension, const std::vector<std::uint8_t>& bytes);

// Throws unless a file can be created at the path; says so when the path is a folder.
void ensure_writable_file(const std::string& path);

}  // namespace brelvik::picture_files
