// PNG files of captured frames, written so that a failure never leaves a partial file behind.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace brelvik::capture {

// RGB bytes, top row first. Writes beside the final name and renames, so the final name holds
// either a whole picture or nothing. Throws std::runtime_error with the reason.
void write_png(const std::string& path, int width, int height,
               const std::vector<std::uint8_t>& rgb);

// Reads an 8-bit RGB or RGBA PNG back as RGB; throws std::runtime_error when it cannot.
std::vector<std::uint8_t> read_png(const std::string& path, int& width, int& height);

}  // namespace brelvik::capture
