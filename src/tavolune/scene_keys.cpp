// A scene's tracks: the built-in tables and a track's value on one frame.
#include "tavolune/scene_keys.hpp"

#include <cmath>

#include "tavolune/balls_key_table.hpp"
#include "tavolune/fractals_key_table.hpp"

namespace brelvik::tavolune {

namespace {

template <typename Table>
SceneKeys keys_of_table(const Table& table) {
    SceneKeys made;
    made.tracks.reserve(table.size());
    for (const auto& track : table) {
        made.tracks.push_back(
            {track.input, {track.keys.begin(), track.keys.end()}, std::string(track.uniform)});
    }
    return made;
}

}  // namespace

const SceneKeys& SceneKeys::built_in(KeysScene scene) {
    // Each table is converted once, on the first call, and lives until exit, so the returned
    // reference never dangles.
    static const SceneKeys fractals = keys_of_table(built_in_fractals_keys::tracks);
    static const SceneKeys balls = keys_of_table(built_in_balls_keys::tracks);
    // Any scene but balls gets the fractals' keys.
    return scene == KeysScene::balls ? balls : fractals;
}

float cycle_input_at(float ms) {
    // A triangle wave in ms: at 0 ms it is |0 − 3000| − 500 = 2500, at 3000 ms it is −500, at 4500
    // ms it is 1000, and at 6000 ms fmod wraps it back to 2500.
    const float cycle = std::fmod(ms, 6000.0f);
    return std::fabs(cycle - 3000.0f) - 500.0f;
}

float SceneKeys::value_at(const KeyTrack& track, float ms) const {
    return track.value_at(track.input == TrackInput::cycle ? cycle_input_at(ms) : ms);
}

}  // namespace brelvik::tavolune
