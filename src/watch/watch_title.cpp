// Formatting of the watch window's title.
#include "watch/watch_title.hpp"

#include <algorithm>
#include <cstdio>

#include "timeline.hpp"

namespace brelvik::watch {

std::string watch_title(float elapsed_ms, DrawingSize drawn) {
    // The frame after a close request is not a time of the demo: the title stays at its end.
    const auto whole = static_cast<long>(std::min(elapsed_ms, demo_end_ms));
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%ld.%03ld", whole / 1000, whole % 1000);
    const SceneTime time = scene_for(elapsed_ms);
    std::string title = std::string("Brelvik — ") + seconds + " s — " +
                        (time.scene == SceneKind::balls ? "balls" : "fractals") + " — playing";
    if (drawn != full_drawing_size) {
        title += " — drawn at " + std::to_string(drawn.width) + " × " + std::to_string(drawn.height);
    }
    return title;
}

}  // namespace brelvik::watch
