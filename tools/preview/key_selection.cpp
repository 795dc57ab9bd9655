// The overlay's edits of many keys, on copies of the keys.
#include "preview/key_selection.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "preview/keys_plot.hpp"

namespace brelvik::preview {

namespace {

using tavolune::FractalsKeys;
using tavolune::Key;
using tavolune::TrackInput;

// The least distance kept between a moved key and one that is not moved, in milliseconds.
constexpr float least_gap = 1.0f;

// As the keys file names the track, and as the editor's own refusals quote it.
std::string quoted(const FractalsKeys& keys, std::size_t track) {
    // Wraps the track's name, or its number, in double quotes.
    return "\"" + track_name(keys, track) + "\"";
}

// Every input other than the cycle reads as the scene time.
std::string input_words(TrackInput input) {
    return input == TrackInput::cycle ? "the cycle h" : "the scene time";
}

}  // namespace

// Falls back to the track's number for an index past the tracks or a track with no uniform; e.g.
// track 4 with an empty uniform gives "track 4".
std::string track_name(const FractalsKeys& keys, std::size_t track) {
    if (track < keys.tracks.size() && !keys.tracks[track].uniform.empty())
        return keys.tracks[track].uniform;
    return "track " + std::to_string(track);
}

// Drops places past the tracks or past a track's keys, then sorts and removes equal places;
// std::unique only removes neighbours, so the sort must come first.
KeySelection valid_selection(const FractalsKeys& keys, KeySelection selection) {
    std::erase_if(selection, [&](const KeyPlace& place) {
        return place.track >= keys.tracks.size() ||
               place.index >= keys.tracks[place.track].keys.size();
    });
    // Track first, then index: the order that moved's binary search and copied's grouping by track
    // rely on.
    const auto before = [](const KeyPlace& a, const KeyPlace& b) {
        return a.track != b.track ? a.track < b.track : a.index < b.index;
    };
    std::sort(selection.begin(), selection.end(), before);
    selection.erase(std::unique(selection.begin(), selection.end()), selection.end());
    return selection;
}

// Clamps the shift in time so that no chosen key passes or comes within least_gap of a key that is
// not chosen; the shift in value is not limited.
SelectionResult moved(const FractalsKeys& keys, const KeySelection& selection, float time_delta,
                      float value_delta) {
    const KeySelection chosen = valid_selection(keys, selection);
    if (chosen.empty()) return std::string("no key is chosen");
    if (!std::isfinite(time_delta) || !std::isfinite(value_delta))
        return std::string("a move by a number that is not finite");
    // How far the chosen keys may go each way before one meets a key that stays.
    float earliest = -std::numeric_limits<float>::infinity();
    float latest = std::numeric_limits<float>::infinity();
    for (const KeyPlace& place : chosen) {
        const std::vector<Key>& list = keys.tracks[place.track].keys;
        // Needs chosen sorted with the same order as valid_selection, which it is.
        const auto is_chosen = [&](std::size_t index) {
            return std::binary_search(chosen.begin(), chosen.end(), KeyPlace{place.track, index},
                                      [](const KeyPlace& a, const KeyPlace& b) {
                                          return a.track != b.track ? a.track < b.track
                                                                    : a.index < b.index;
                                      });
        };
        const float time = list[place.index].time;
        // The key before, if it stays, bounds the move back; e.g. it at 100 ms and this key at 150
        // gives 101 - 150 = -49. The min with 0 keeps a key that is already closer than least_gap
        // from being pushed on.
        if (place.index > 0 && !is_chosen(place.index - 1))
            earliest =
                std::max(earliest, std::min(0.0f, list[place.index - 1].time + least_gap - time));
        // The key after bounds the move on the same way: it at 200 ms and this key at 150 gives
        // 200 - 1 - 150 = 49, never below 0.
        if (place.index + 1 < list.size() && !is_chosen(place.index + 1))
            latest =
                std::min(latest, std::max(0.0f, list[place.index + 1].time - least_gap - time));
    }
    // earliest is never above 0 and latest never below it, so clamp's bounds are always in order;
    // asking for -80 with earliest -49 moves every chosen key by -49.
    const float delta = std::clamp(time_delta, earliest, latest);
    // The edit works on a copy, so a refusal leaves the keys as they were.
    FractalsKeys made = keys;
    for (const KeyPlace& place : chosen) {
        Key& key = made.tracks[place.track].keys[place.index];
        key.time += delta;
        key.value += value_delta;
    }
    // Every track is checked, so a track whose keys were already out of order, or a move that
    // rounding brings onto a neighbour, refuses the whole move.
    for (std::size_t t = 0; t < made.tracks.size(); ++t) {
        const std::vector<Key>& list = made.tracks[t].keys;
        for (std::size_t i = 1; i < list.size(); ++i) {
            if (!(list[i - 1].time < list[i].time))
                return quoted(keys, t) + "'s keys " + std::to_string(i - 1) + " and " +
                       std::to_string(i) + " would meet";
        }
    }
    // The keys keep their order, so the same places still name the moved keys.
    return SelectionEdit{std::move(made), chosen};
}

// The first pass finds each input's earliest chosen time; the second makes times from it, e.g.
// keys at 1200 and 1500 ms on tracks of the scene time are copied as 0 and 300.
KeyClip copied(const FractalsKeys& keys, const KeySelection& selection) {
    const KeySelection chosen = valid_selection(keys, selection);
    std::map<TrackInput, float> earliest;
    for (const KeyPlace& place : chosen) {
        const TrackInput input = keys.tracks[place.track].input;
        const float time = keys.tracks[place.track].keys[place.index].time;
        const auto found = earliest.find(input);
        if (found == earliest.end() || time < found->second) earliest[input] = time;
    }
    KeyClip clip;
    for (const KeyPlace& place : chosen) {
        const tavolune::KeyTrack& track = keys.tracks[place.track];
        // chosen is sorted by track, so one track's keys are adjacent and a new clip track starts
        // only where the track changes.
        if (clip.tracks.empty() || clip.tracks.back().track != place.track)
            clip.tracks.push_back({place.track, track.input, {}});
        Key key = track.keys[place.index];
        key.time -= earliest[track.input];
        clip.tracks.back().keys.push_back(key);
    }
    return clip;
}

SelectionResult pasted(const FractalsKeys& keys, const KeyClip& clip, std::size_t target_track,
                       float scene_ms) {
    if (clip.empty()) return std::string("nothing was copied");
    if (target_track >= keys.tracks.size()) return std::string("no track is chosen to paste on");
    // The clip spans from its first track to its last; e.g. keys copied from tracks 2 and 4 pasted
    // onto track 6 need a track 8.
    if (target_track + (clip.tracks.back().track - clip.tracks.front().track) >=
        keys.tracks.size()) {
        return "the keys of " + std::to_string(clip.tracks.size()) + " tracks do not fit from " +
               quoted(keys, target_track) + " down";
    }
    FractalsKeys made = keys;
    // The pasted keys by track and time, to be found again once they are in.
    std::vector<std::pair<std::size_t, float>> placed;
    for (const ClipTrack& from : clip.tracks) {
        const std::size_t onto = target_track + (from.track - clip.tracks.front().track);
        tavolune::KeyTrack& track = made.tracks[onto];
        // A refusal here drops the whole paste, the tracks already pasted onto included, since
        // they are only in the copy.
        if (track.input != from.input) {
            return quoted(keys, onto) + " runs on " + input_words(track.input) +
                   ", the keys copied from " + quoted(keys, from.track) + " on " +
                   input_words(from.input);
        }
        // A track on the cycle is anchored at the cycle's input at this scene time rather than the
        // time itself.
        const float anchor = from.input == TrackInput::cycle ? cycle_input_at(scene_ms) : scene_ms;
        for (Key key : from.keys) {
            key.time += anchor;
            if (!std::isfinite(key.time)) return std::string("a pasted key's time is not finite");
            // Inserting at the lower bound keeps the track sorted by time; a key already at
            // exactly that time is replaced rather than doubled.
            const auto at = std::lower_bound(
                track.keys.begin(), track.keys.end(), key.time,
                [](const Key& existing, float time) { return existing.time < time; });
            if (at != track.keys.end() && at->time == key.time) {
                *at = key;
            } else {
                track.keys.insert(at, key);
            }
            // Kept by time, not index, because later inserts on the same track shift the indices
            // of keys already pasted.
            placed.emplace_back(onto, key.time);
        }
    }
    KeySelection selection;
    for (const auto& [track, time] : placed) {
        const std::vector<Key>& list = made.tracks[track].keys;
        // Each pasted key is found again after every insert, so the selection has its final index.
        const auto at = std::lower_bound(list.begin(), list.end(), time,
                                         [](const Key& key, float t) { return key.time < t; });
        selection.push_back({track, static_cast<std::size_t>(at - list.begin())});
    }
    // Sorted and made unique, as every selection must be.
    return SelectionEdit{made, valid_selection(made, std::move(selection))};
}

SelectionResult removed(const FractalsKeys& keys, const KeySelection& selection) {
    const KeySelection chosen = valid_selection(keys, selection);
    if (chosen.empty()) return std::string("no key is chosen");
    FractalsKeys made = keys;
    // From the last, so that the indices still to remove stay where they were.
    for (auto place = chosen.rbegin(); place != chosen.rend(); ++place) {
        std::vector<Key>& list = made.tracks[place->track].keys;
        // Refuses the whole removal; e.g. choosing both keys of a two-key track erases the later,
        // then refuses at the first.
        if (list.size() == 1) return quoted(keys, place->track) + " keeps at least one key";
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(place->index));
    }
    // The removed keys no longer exist, so nothing stays chosen.
    return SelectionEdit{std::move(made), {}};
}

}  // namespace brelvik::preview
