// Reads a shader source file whole, as UTF-8 text; every failure is fatal.
#pragma once

#include <string>
#include <string_view>

namespace brelvik::import_utils {

// The file's bytes unchanged (a byte-order mark and the line endings stay). A file that cannot be
// opened or read, or is not valid UTF-8, throws a FatalError naming the path exactly as given.
std::string load_shader_source(std::string_view path);

}  // namespace brelvik::import_utils
