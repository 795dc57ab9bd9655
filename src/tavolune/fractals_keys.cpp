// The fractals' five parameters on one frame.
#include "tavolune/fractals_keys.hpp"

namespace brelvik::tavolune {

FractalsValues SceneKeys::values_at(float ms) const {
    const float h = cycle_input_at(ms);
    const auto at = [&](const KeyTrack& track) {
        return track.value_at(track.input == TrackInput::cycle ? h : ms);
    };
    return {at(tracks[0]), at(tracks[1]), at(tracks[2]), at(tracks[3]), at(tracks[4])};
}

}  // namespace brelvik::tavolune
