// A track of keys: a value at each key's time and a curve from each key to the next.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace brelvik::tavolune {

// How a value goes from one key to the next. The names are the keys file's.
enum class Curve { ease, hold, linear, smoothstep };
inline constexpr std::array<std::string_view, 4> curve_names = {"ease", "hold", "linear",
                                                                "smoothstep"};

// What a track runs on: the scene time, or the mix's 6-second cycle input.
enum class TrackInput { time, cycle };
inline constexpr std::array<std::string_view, 2> track_input_names = {"time", "cycle"};

struct Key {
    float time = 0.0f;
    float value = 0.0f;
    Curve curve = Curve::hold;  // towards the next key; the last key's is never used
    bool operator==(const Key&) const = default;
};

struct KeyTrack {
    TrackInput input = TrackInput::time;
    // Times strictly increasing, at least one key: the keys file's rules.
    std::vector<Key> keys;
    // The float uniform of the scene's shader that the track drives; the keys file's name for it.
    std::string uniform = {};
    bool operator==(const KeyTrack&) const = default;

    // The first key's value before it, the last key's from it on, and in between the curve of the
    // key at or before x; x meets a key's value exactly at its time.
    float value_at(float x) const;
};

// The value at x of the curve from `from` to `to`, for from.time <= x < to.time, every operation
// rounded to single precision in a fixed order (this file's source is built without contraction).
float curve_value(const Key& from, const Key& to, float x);

}  // namespace brelvik::tavolune
