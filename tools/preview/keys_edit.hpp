// What the keys overlay asks of the session's editor: the keys chosen, a drag, a typed time, value
// or curve, an added key, an added or removed track. Deleting, copying, pasting, moving by the
// keyboard, undo and redo come from the keyboard, as commands.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "preview/keys_view.hpp"
#include "tavolune/key_track.hpp"

namespace brelvik::preview {

// Chooses a key for the value field, the curve control and Delete, or none.
struct SelectKey {
    std::optional<KeyPlace> key;
};
// Chooses these keys, the one given among them for the value field and the curve control.
struct SelectKeys {
    std::vector<KeyPlace> keys;
    std::optional<KeyPlace> chosen;
};
// The track that a paste goes onto: the last one pressed.
struct ChooseTrack {
    std::size_t track;
};
// A step of a drag of all the chosen keys: how far they are from where the drag took them, on
// their tracks' inputs, and in value. The drag's steps are one step of undo, ended by EndDrag.
struct MoveSelection {
    float time_delta;
    float value_delta;
};
// A step of a drag: the key's time (on its track's input) and value under the pointer.
struct MoveKey {
    KeyPlace key;
    float time;
    float value;
};
// The drag is over: its moves were one step of undo.
struct EndDrag {};
// A time typed for the key, on its track's input.
struct SetKeyTime {
    KeyPlace key;
    float time;
};
struct SetKeyValue {
    KeyPlace key;
    float value;
};
struct SetKeyCurve {
    KeyPlace key;
    tavolune::Curve curve;
};
// A key at the time (on the track's input) with the value the track has there; it is chosen.
struct AddKey {
    std::size_t track;
    float time;
};

// A track for one of the scene's free float uniforms (KeysView::free_uniforms), one key holding
// the value the uniform has now.
struct AddTrack {
    std::string uniform;
};
// The track and its keys, asked first; undo brings them back.
struct RemoveTrack {
    std::size_t track;
};

using KeysEdit = std::variant<SelectKey, MoveKey, EndDrag, SetKeyValue, SetKeyCurve, AddKey,
                              SelectKeys, ChooseTrack, MoveSelection, SetKeyTime, AddTrack,
                              RemoveTrack>;

}  // namespace brelvik::preview
