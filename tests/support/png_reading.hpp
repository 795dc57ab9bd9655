// PNG files read back for comparison, through a decoder other than the capture's own writer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace brelvik::testing {

// An 8-bit RGB or RGBA PNG as RGB, top row first, with libpng; throws std::runtime_error when it
// cannot.
std::vector<std::uint8_t> read_png(const std::string& path, int& width, int& height);

}  // namespace brelvik::testing
