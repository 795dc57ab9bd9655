// The fractals scene's five tracks, as the keys file names them, and the values they give a frame.
#pragma once

#include <array>
#include <string_view>

#include "tavolune/scene_keys.hpp"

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

// The fractals' keys: their first five tracks are the five of fractals_track_names, in its order.
using FractalsKeys = SceneKeys;

}  // namespace brelvik::tavolune
