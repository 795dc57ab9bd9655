// Reads a shader source file whole, as UTF-8 text: fatally for the demo, as a value for the tools.
#pragma once

#include <string>
#include <string_view>
#include <variant>

namespace brelvik::import_utils {

// The file's bytes unchanged (a byte-order mark and the line endings stay). A file that cannot be
// opened or read, or is not valid UTF-8, throws a FatalError naming the path exactly as given.
std::string load_shader_source(std::string_view path);

// Why a file could not be taken in: the loader's fatal description of it, word for word.
struct LoadError {
    std::string description;
    bool operator==(const LoadError&) const = default;
};

// A file's text, or why it could not be read.
using LoadedText = std::variant<std::string, LoadError>;

// The same reading and rule for a program that reads files while others write them: a path that is
// not a regular file (a FIFO, a device, a folder) is refused without opening it for blocking reads,
// and every failure comes back as a value.
LoadedText read_shader_text(std::string_view path);

// The loader's description of a file that could not be taken in, for a program that gets the
// bytes by other means (the page fetches them): the path, and the reason on a line of its own.
LoadError load_error(std::string_view path, std::string_view reason);

// Bytes got by other means, under the loader's UTF-8 rule.
LoadedText take_shader_text(std::string_view path, std::string bytes);

}  // namespace brelvik::import_utils
