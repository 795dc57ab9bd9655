// The line that ends every capture: what it wrote, and where.
#pragma once

#include <cstdint>
#include <string>

namespace brelvik::recording {

// "wrote PATH (N frames, W×H, SIZE)", SIZE in bytes, kB, MB or GB (powers of 1000, as file
// managers count).
std::string run_summary(const std::string& path, std::int64_t frames, int width, int height,
                        std::uintmax_t bytes);

}  // namespace brelvik::recording
