// The music's beat on the demo's timeline, as a keys file may give it: what the axis draws and keys snap to.
#pragma once

#include <cmath>

namespace brelvik::keys_file {

struct BeatGrid {
    float bpm = 120.0f;
    // Where beat 0 falls, in milliseconds of the demo's timeline (the music starts with the demo).
    float offset_ms = 0.0f;
    int beats_per_bar = 4;
    bool operator==(const BeatGrid&) const = default;

    double beat_ms() const { return 60000.0 / static_cast<double>(bpm); }
    // The beat, with its fraction, at a time of the demo's timeline.
    double beat_at(double demo_ms) const { return (demo_ms - offset_ms) / beat_ms(); }
    double ms_of_beat(double beat) const { return offset_ms + beat * beat_ms(); }
    // The time of the nearest 1/division of a beat.
    double snapped(double demo_ms, int division = 1) const {
        const double steps = std::round(beat_at(demo_ms) * division);
        return ms_of_beat(steps / division);
    }
};

}  // namespace brelvik::keys_file
