// Edits of many keys at once, as plain functions on the keys: the chosen keys moved, copied,
// pasted at a time and removed, each giving the keys after it (one step of undo) or a refusal.
#pragma once

#include <cstddef>
#include <string>
#include <variant>
#include <vector>

#include "preview/keys_view.hpp"
#include "tavolune/key_track.hpp"

namespace brelvik::preview {

// The keys chosen on the overlay, by track and then index, each once.
using KeySelection = std::vector<KeyPlace>;

// The selection in order, each place once, without places the keys do not have.
KeySelection valid_selection(const tavolune::FractalsKeys& keys, KeySelection selection);

struct SelectionEdit {
    tavolune::FractalsKeys keys;
    KeySelection selection;  // the keys moved or pasted, where they are now
};
// The edit, or the one line a maker reads: why nothing was done.
using SelectionResult = std::variant<SelectionEdit, std::string>;

// Every chosen key later by time_delta on its own track's input (milliseconds of the scene, or of
// the cycle h), and its value up by value_delta. The shift in time stops a millisecond short of
// any key that is not moved, so that the keys keep their order and their places.
SelectionResult moved(const tavolune::FractalsKeys& keys, const KeySelection& selection,
                      float time_delta, float value_delta);

// Keys copied from tracks, for a paste elsewhere: each track's keys with times from the earliest
// key copied of the same input, so that keys copied together land together.
struct ClipTrack {
    std::size_t track = 0;  // where they were copied from
    tavolune::TrackInput input = tavolune::TrackInput::time;
    std::vector<tavolune::Key> keys;
    bool operator==(const ClipTrack&) const = default;
};
struct KeyClip {
    std::vector<ClipTrack> tracks;
    bool empty() const { return tracks.empty(); }
    bool operator==(const KeyClip&) const = default;
};
KeyClip copied(const tavolune::FractalsKeys& keys, const KeySelection& selection);

// The clip's first track onto the target track and the others as far below it as they were,
// each onto a track of the same input; the earliest key at the scene time (for a track on the
// cycle, at h there). A pasted key at the time of a key already there takes its place.
SelectionResult pasted(const tavolune::FractalsKeys& keys, const KeyClip& clip,
                       std::size_t target_track, float scene_ms);

// Without the chosen keys; a track keeps at least one key.
SelectionResult removed(const tavolune::FractalsKeys& keys, const KeySelection& selection);

// The name a track has in the keys file, for the overlay and its refusals.
std::string track_name(const tavolune::FractalsKeys& keys, std::size_t track);

}  // namespace brelvik::preview
