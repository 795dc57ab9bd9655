// The fractals scene's five tracks, as the keys file names them, and the values they give a frame.
#pragma once

#include <array>
#include <string_view>

#include "tavolune/key_track.hpp"

namespace brelvik::tavolune {

// In the order of the tracks below, which is the order of the scene's location lookups.
inline constexpr std::array<std::string_view, 5> fractals_track_names = {
    "juliaXunit", "juliaYunit", "phoenixXunit", "phoenixYunit", "mixunit"};

struct FractalsValues {
    float julia_x = 0.0f;
    float julia_y = 0.0f;
    float phoenix_x = 0.0f;
    float phoenix_y = 0.0f;
    float mix = 0.0f;
    bool operator==(const FractalsValues&) const = default;
};

struct FractalsKeys {
    // One per name of fractals_track_names, in its order.
    std::array<KeyTrack, 5> tracks;
    bool operator==(const FractalsKeys&) const = default;

    // The keys file that the demo was built with.
    static const FractalsKeys& built_in();

    // The values at scene time ms; a track on the cycle runs on h, which falls from 2500 to -500
    // over the first half of each 6 seconds and rises back over the second.
    FractalsValues values_at(float ms) const;
};

}  // namespace brelvik::tavolune
