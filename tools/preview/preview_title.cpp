// Formatting of the preview's title.
#include "preview_title.hpp"

#include <cmath>
#include <cstdio>

#include "timeline.hpp"

namespace brelvik::preview {

std::string preview_title(const PreviewClock& clock,
                          const std::vector<std::string>& failing_files) {
    const auto shown = static_cast<long>(clock.shown_ms());
    const SceneTime time = scene_for(clock.shown_ms());
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%ld.%03ld s", shown / 1000, shown % 1000);
    std::string title = std::string("Brelvik preview — ") + seconds + " — " +
                        (time.scene == SceneKind::balls ? "balls" : "fractals") + " — " +
                        (clock.playing() ? "playing" : "paused");
    if (clock.speed() != 1.0) {
        char speed[16];
        std::snprintf(speed, sizeof speed, "%g", clock.speed());
        title += std::string(" — ") + speed + "×";
    }
    if (!failing_files.empty()) {
        title += " — ";
        for (std::size_t i = 0; i < failing_files.size(); ++i) {
            if (i > 0) title += ", ";
            title += failing_files[i];
        }
        title += failing_files.size() == 1 ? " does not build" : " do not build";
    }
    return title;
}

}  // namespace brelvik::preview
