// The stretch of a scene's part of the demo that the overlay's time axis shows: zoomed around a
// time and scrolled, never beyond the part itself.
#pragma once

#include "timeline.hpp"

namespace brelvik::preview {

// The fractals' part of the timeline, in scene time: the overlay's whole time axis there.
inline constexpr float fractals_length_ms = demo_end_ms - scene_switch_ms;
// The balls' part, whose scene time is the demo's.
inline constexpr float balls_length_ms = scene_switch_ms;
// The narrowest stretch shown: a few frames still apart by many pixels.
inline constexpr float shortest_view_ms = 250.0f;

struct TimeView {
    float from_ms = 0.0f;  // scene time at the axis's left end
    float to_ms = fractals_length_ms;
    // The part: the demo time at its scene time 0, and its length.
    float part_start_ms = scene_switch_ms;
    float part_ms = fractals_length_ms;
    bool operator==(const TimeView&) const = default;

    // The whole of a part.
    static TimeView whole(float part_start_ms, float part_ms) {
        return {0.0f, part_ms, part_start_ms, part_ms};
    }

    float span_ms() const { return to_ms - from_ms; }
    // Narrower by the factor (wider below 1), the time at around staying where it is on the axis;
    // kept within the part and no narrower than shortest_view_ms.
    TimeView zoomed(float factor, float around_ms) const;
    // Later by the time (earlier when negative), as far as the part goes.
    TimeView scrolled(float by_ms) const;
};

}  // namespace brelvik::preview
