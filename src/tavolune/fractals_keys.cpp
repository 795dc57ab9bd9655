// The fractals' tracks: the built-in table, and their values on one frame.
#include "tavolune/fractals_keys.hpp"

#include <cmath>

#include "tavolune/fractals_key_table.hpp"

namespace brelvik::tavolune {

const FractalsKeys& FractalsKeys::built_in() {
    static const FractalsKeys keys = [] {
        FractalsKeys made;
        for (std::size_t i = 0; i < made.tracks.size(); ++i) {
            made.tracks[i].input = built_in_keys::tracks[i].input;
            made.tracks[i].keys.assign(built_in_keys::tracks[i].keys.begin(),
                                       built_in_keys::tracks[i].keys.end());
        }
        return made;
    }();
    return keys;
}

FractalsValues FractalsKeys::values_at(float ms) const {
    const float cycle = std::fmod(ms, 6000.0f);
    const float h = std::fabs(cycle - 3000.0f) - 500.0f;
    const auto at = [&](const KeyTrack& track) {
        return track.value_at(track.input == TrackInput::cycle ? h : ms);
    };
    return {at(tracks[0]), at(tracks[1]), at(tracks[2]), at(tracks[3]), at(tracks[4])};
}

}  // namespace brelvik::tavolune
