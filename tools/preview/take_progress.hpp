// How far the take under way has come, as the window shows it.
#pragma once

#include <cstdint>

namespace brelvik::preview {

struct TakeProgress {
    double from_ms = 0.0;
    double to_ms = 0.0;
    std::int64_t written = 0;  // frames handed to the encoder
    std::int64_t total = 0;
    bool finishing = false;  // every frame rendered; the encoder ends and the file is checked
};

}  // namespace brelvik::preview
