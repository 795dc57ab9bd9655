// PNG files of captured frames, written so that a failure never leaves a partial file behind.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace brelvik::picture_files {

// How the capture's refusal of a FIFO, a device or the like at an output name ends.
inline constexpr std::string_view capture_never_replaces =
    "which the capture never replaces; give another name";

// An 8-bit RGB PNG of the picture (RGB bytes, top row first), in memory. Every row is filtered with
// the same filter (Up) and the stream compressed at a fast level: a 1080p frame takes tens of
// milliseconds rather than the better part of a second, for files about a tenth larger.
std::vector<std::uint8_t> encode_png(int width, int height, const std::vector<std::uint8_t>& rgb);

// Encodes and writes beside the final name, then renames, so the final name holds either a whole
// picture or nothing. Throws std::runtime_error with the reason.
void write_png(const std::string& path, int width, int height,
               const std::vector<std::uint8_t>& rgb);

}  // namespace brelvik::picture_files
