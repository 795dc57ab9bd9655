// A scene's keys: a track for each float uniform it drives, and the beat a maker works to.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "keys_file/beat_grid.hpp"
#include "tavolune/key_track.hpp"

namespace brelvik::tavolune {

struct FractalsValues;

// The scene whose keys they are, and whose shader their uniforms are declared in.
enum class KeysScene { fractals, balls };

struct SceneKeys {
    // The fractals' five parameters first, in the order of fractals_track_names; then every other
    // track in the order of its uniform's name, as the file lists them.
    std::vector<KeyTrack> tracks;
    // Where the file gives a tempo: only the tools draw and snap to it; the demo runs without it.
    std::optional<keys_file::BeatGrid> beat_grid;
    bool operator==(const SceneKeys&) const = default;

    // The keys that the demo was built with, from the scene's keys file.
    static const SceneKeys& built_in(KeysScene scene = KeysScene::fractals);

    // The track of the uniform, or tracks.size(). In the header: the build's table program reads
    // keys with none of the scenes' code.
    std::size_t index_of(std::string_view uniform) const {
        std::size_t t = 0;
        while (t < tracks.size() && tracks[t].uniform != uniform) ++t;
        return t;
    }
    // The track's value at scene time ms, on the track's input.
    float value_at(const KeyTrack& track, float ms) const;
    // The fractals' five parameters at scene time ms, from the first five tracks: of the fractals'
    // keys only (fractals_keys.hpp).
    FractalsValues values_at(float ms) const;
};

// What a track on the cycle runs on: h, which falls from 2500 to -500 over the first half of each
// 6 seconds of scene time and rises back over the second.
float cycle_input_at(float ms);

}  // namespace brelvik::tavolune
