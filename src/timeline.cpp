// The timeline's arithmetic.
#include "timeline.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "diagnostics/fatal_error.hpp"

namespace brelvik {

float elapsed_ms(std::chrono::nanoseconds since_start) {
    if (since_start.count() < 0) {
        throw FatalError("the clock reads earlier than the start time");
    }
    // The cast truncates, so 2.0037 s splits into 2 s and 3,700,000 ns, the integer division below
    // drops that to 3 ms, and the result is 2003.0.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since_start);
    const auto whole_seconds = static_cast<std::uint64_t>(seconds.count());
    const auto rest_nanoseconds = static_cast<std::uint64_t>((since_start - seconds).count());
    const float whole_ms = static_cast<float>(whole_seconds) * 1000.0f;
    return whole_ms + static_cast<float>(rest_nanoseconds / 1000000u);
}

SceneTime scene_for(float elapsed) {
    // The balls run first on the elapsed time itself; from 12000 ms on the fractals get their own
    // clock, so an elapsed 15000 ms draws the fractals at 3000 ms.
    if (elapsed < scene_switch_ms) return {SceneKind::balls, elapsed};
    return {SceneKind::fractals, elapsed - scene_switch_ms};
}

std::optional<float> frame_before_still(float at_ms, double fps) {
    if (at_ms <= 0.0f) return std::nullopt;
    // The refresh interval is rounded to whole milliseconds: at 60 Hz, 1000/60 = 16.67 rounds to
    // 17, and a still at 10 ms gets max(0, 10 − 17) = 0.
    const float refresh = static_cast<float>(std::llround(1000.0 / fps));
    return std::max(0.0f, at_ms - refresh);
}

StillPreparation still_preparation(float at_ms, double refresh_hz) {
    const SceneTime still = scene_for(at_ms);
    StillPreparation preparation{still.scene, std::nullopt};
    if (const auto before = frame_before_still(at_ms, refresh_hz)) {
        const SceneTime frame_before = scene_for(*before);
        // At 12005 ms the frame before falls at 11988 ms, in the balls, so none is set; at 12020
        // ms it falls at 12003 ms, in the fractals, and gives 3 ms.
        if (frame_before.scene == still.scene) preparation.parameters_after_ms = frame_before.scene_ms;
    }
    return preparation;
}

float frame_time_ms(std::int64_t index, double fps) {
    // At 60 fps, index 1 gives 16.67, which rounds to 17, and index 3 gives exactly 50.
    return static_cast<float>(std::llround(static_cast<double>(index) * 1000.0 / fps));
}

}  // namespace brelvik
