// The marks along the overlay's time axis: ticks labelled in demo seconds or in beats, the beat
// grid's lines, and the snapping of a time to the grid.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "keys_file/beat_grid.hpp"
#include "preview/time_view.hpp"

namespace brelvik::preview {

struct AxisTick {
    float scene_ms = 0.0f;
    // Empty for a tick between labels; demo seconds, or the beat's number from the grid's beat 0.
    std::string label;
    // A bar's line, drawn stronger than a beat's; seconds have none.
    bool bar = false;
    bool operator==(const AxisTick&) const = default;
};

// The ticks within the view over an axis this many pixels wide: with no grid in demo seconds, a
// label at most every 60 pixels; with one on its beats, a line where beats are 6 pixels apart
// (bars' lines always), labels at a whole number of beats or bars.
std::vector<AxisTick> axis_ticks(const TimeView& view, float width_px,
                                 const std::optional<keys_file::BeatGrid>& beat);

// The scene time nearest the given one on the grid's 1/division beats.
// Scene times count from part_start_ms of the demo.
float snapped_scene_ms(float scene_ms, const keys_file::BeatGrid& beat, int division,
                       float part_start_ms = scene_switch_ms);

// A scene time in the axis's units, as the chosen key's time field shows it: demo seconds, or
// beats from the grid's beat 0; and back.
double axis_units_of(float scene_ms, const std::optional<keys_file::BeatGrid>& beat,
                     float part_start_ms = scene_switch_ms);
float scene_ms_of_axis_units(double units, const std::optional<keys_file::BeatGrid>& beat,
                             float part_start_ms = scene_switch_ms);

}  // namespace brelvik::preview
