// What the keys overlay shows of the session: the keys that drive the scene now, the time, the
// key chosen for editing and the last edit's refusal.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "keys_file/beat_grid.hpp"
#include "music/waveform.hpp"
#include "preview/preview_clock.hpp"
#include "preview/time_view.hpp"
#include "tavolune/fractals_keys.hpp"

namespace brelvik::preview {

// A key by its track (in the order of the keys' tracks) and its place in the track.
struct KeyPlace {
    std::size_t track = 0;
    std::size_t index = 0;
    bool operator==(const KeyPlace&) const = default;
};

struct KeysView {
    // The keys of the scene under the playhead, which the overlay edits.
    const tavolune::SceneKeys& keys;
    float shown_ms = 0.0f;  // on the demo's timeline
    std::optional<KeyPlace> selected;
    std::string_view refusal;  // empty while the last edit was done
    bool can_undo = false;
    bool can_redo = false;
    // Every key chosen, the one above among them; in order of track, then index.
    std::span<const KeyPlace> selection{};
    // The music's beat, for the axis's lines and the keys' snapping; none without one.
    std::optional<keys_file::BeatGrid> beat{};
    // Drawn under the rows when there is music.
    const music::Waveform* waveform = nullptr;
    // On the demo's timeline, as the clock keeps it.
    std::optional<LoopRegion> loop{};
    // The float uniforms of the scene's shader that a track may be added for, and how many of the
    // first tracks are the scene's own, which cannot be removed.
    std::span<const std::string> free_uniforms = {};
    std::size_t own_tracks = 0;
    // The scene's part of the demo, which the time axis spans: the demo time at the scene's time
    // 0, and its length.
    float part_start_ms = scene_switch_ms;
    float part_ms = fractals_length_ms;
};

}  // namespace brelvik::preview
