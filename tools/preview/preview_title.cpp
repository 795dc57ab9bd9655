// Formatting of the preview's title.
#include "preview/preview_title.hpp"

#include <cmath>
#include <cstdio>

#include "timeline.hpp"

namespace brelvik::preview {

namespace {

// Whole milliseconds as seconds with three decimals, "12.000".
std::string seconds_text(double ms) {
    // Truncates toward zero, so a fraction of a millisecond is dropped, not rounded: 12345.7 ms
    // gives whole 12345, printed as 12 and then 345 padded to three digits, "12.345".
    const auto whole = static_cast<long>(ms);
    char text[32];
    std::snprintf(text, sizeof text, "%ld.%03ld", whole / 1000, whole % 1000);
    return text;
}

}  // namespace

std::string preview_title(const PreviewClock& clock, const std::optional<FrameRate>& rate,
                          const std::vector<std::string>& failing_files, DrawingSize drawn) {
    // The scene named is the one scene_for places at the shown time, which is the same time the
    // seconds show.
    const SceneTime time = scene_for(clock.shown_ms());
    std::string title = "Brelvik preview — " + seconds_text(clock.shown_ms()) + " s — " +
                        (time.scene == SceneKind::balls ? "balls" : "fractals") + " — " +
                        (clock.playing() ? "playing" : "paused");
    // Shown only when the speed is not exactly 1; %g prints 2 as "2" and 0.5 as "0.5", without
    // trailing zeros.
    if (clock.speed() != 1.0) {
        char speed[16];
        std::snprintf(speed, sizeof speed, "%g", clock.speed());
        title += std::string(" — ") + speed + "×";
    }
    if (const auto& loop = clock.loop()) {
        title +=
            " — loop " + seconds_text(loop->start_ms) + "–" + seconds_text(loop->end_ms) + " s";
    }
    // The measured rate and the drawn size below belong to played frames, so a paused title leaves
    // both out.
    if (clock.playing() && rate) {
        char measured[48];
        std::snprintf(measured, sizeof measured, " — %d fps, %.0f ms", rate->frames, rate->mean_ms);
        title += measured;
    }
    if (clock.playing() && drawn != full_drawing_size) {
        title +=
            " — drawn at " + std::to_string(drawn.width) + " × " + std::to_string(drawn.height);
    }
    if (!failing_files.empty()) {
        title += " — ";
        for (std::size_t i = 0; i < failing_files.size(); ++i) {
            if (i > 0) title += ", ";
            title += failing_files[i];
        }
        // One failing file takes "does not build" and two or more take "do not build", after the
        // names joined by commas.
        title += failing_files.size() == 1 ? " does not build" : " do not build";
    }
    return title;
}

}  // namespace brelvik::preview
