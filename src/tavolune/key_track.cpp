// The curves between keys, rounded to single precision after every operation.
#include "tavolune/key_track.hpp"

#include <algorithm>

#include "tavolune/tween.hpp"

namespace brelvik::tavolune {

float curve_value(const Key& from, const Key& to, float x) {
    switch (from.curve) {
        case Curve::hold:
            return from.value;
        case Curve::ease:
            // The scene's own tween, so that a track of eases gives its values bit for bit.
            return Tween{from.value, to.value, from.time, to.time}.value_at(x);
        case Curve::linear: {
            const float progress = (x - from.time) / (to.time - from.time);
            return from.value + (to.value - from.value) * progress;
        }
        case Curve::smoothstep: {
            const float progress = (x - from.time) / (to.time - from.time);
            const float eased = (progress * progress) * (3.0f - 2.0f * progress);
            return from.value + (to.value - from.value) * eased;
        }
    }
    return from.value;
}

float KeyTrack::value_at(float x) const {
    if (keys.empty()) return 0.0f;
    if (x < keys.front().time) return keys.front().value;
    // A handful of keys per track: a linear walk beats a binary search here.
    const auto next =
        std::find_if(keys.begin(), keys.end(), [x](const Key& key) { return x < key.time; });
    if (next == keys.end()) return keys.back().value;
    return curve_value(*(next - 1), *next, x);
}

}  // namespace brelvik::tavolune
