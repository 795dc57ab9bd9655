// The keys file edited in place by a maker, key by key, with undo, beside any text editor.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "keys_file/track_rules.hpp"
#include "tavolune/fractals_keys.hpp"

namespace brelvik::keys_file {

// Holds the keys and the file's bytes as they are on disk. Every change writes the file whole (a
// temporary beside where its links lead, then a rename) before it is taken; a change that cannot
// be written is not taken. Each call that changes something returns nothing when done, or the one
// line a maker reads: why nothing was done.
class KeysEditor {
public:
    // The keys the file's bytes were read as; bytes nothing when no file stood at the path (the
    // first change then makes one, and undoing it removes it again).
    // The rules are the scene's: a save from outside is read by them, and a track added is held to
    // them (by default, the fractals' with no shader).
    KeysEditor(std::string path, tavolune::FractalsKeys keys, std::optional<std::string> bytes,
               TrackRules rules = {});
    // Reads the bytes as they are now: the keys must be what they were read as.
    KeysEditor(std::string path, tavolune::FractalsKeys keys, TrackRules rules = {});

    const std::string& path() const { return path_; }
    const tavolune::FractalsKeys& keys() const { return current_.keys; }

    // Moves the key, its time held strictly between its neighbours' (and within what a key may
    // hold). Moves of one key until end_drag() are one step of undo.
    std::optional<std::string> move_key(int track, int index, float time, float value);
    void end_drag();
    std::optional<std::string> set_value(int track, int index, float value);
    std::optional<std::string> set_curve(int track, int index, tavolune::Curve curve);
    // A key at the time with the value the track has there, and the curve of the key before it
    // (of the first key, before that one); where it went, in added_index.
    std::optional<std::string> add_key(int track, float time, int* added_index = nullptr);
    // A track keeps at least one key.
    std::optional<std::string> delete_key(int track, int index);
    // The keys as a whole, from an edit of many keys at once: one step of undo, or while dragging
    // one step for all the calls until end_drag().
    std::optional<std::string> replace_keys(tavolune::FractalsKeys keys, bool dragging = false);
    // A track for the uniform, which the rules must allow, with one key at time 0 holding value,
    // in its place in the file's order. One step of undo.
    std::optional<std::string> add_track(const std::string& uniform, float value);
    // The track and its keys, but never one of the fractals' five. One step of undo.
    std::optional<std::string> remove_track(int track);
    const TrackRules& rules() const { return rules_; }
    // The shader's text changed: the uniforms a track may be added for with it.
    void set_rules(TrackRules rules) { rules_ = std::move(rules); }

    // Writes back the bytes the file had before the step (or after it, for redo).
    std::optional<std::string> undo();
    std::optional<std::string> redo();
    bool can_undo() const { return !undo_.empty(); }
    bool can_redo() const { return !redo_.empty(); }

    // Looks at the file: when other bytes stand there than the editor last read or wrote, they
    // become a step of undo. Other keys that parse are taken (true); a text that does not parse,
    // no file, or the same keys keep the keys (false), and the next change writes over it (undo
    // brings it back). Every change, undo and redo looks first, so a save from outside is never
    // written over unseen: a change that finds other keys taken does nothing else and says so,
    // since its track and index were meant for the keys before; undo and redo go on.
    bool take_outside_edit();

private:
    struct State {
        tavolune::FractalsKeys keys;
        std::optional<std::string> bytes;
    };
    enum class Look { unchanged, keys_taken, kept, unreadable };

    Look look_outside();
    // Where a change starts: a refusal when the file cannot be read, or when keys that came from
    // outside were just taken (the change was meant for the keys before them).
    std::optional<std::string> before_change();
    std::optional<std::string> bad_key(int track, int index) const;
    // Writes the keys and takes them as a new step, or as the drag's step when dragging is set.
    std::optional<std::string> change(tavolune::FractalsKeys keys,
                                      std::optional<std::pair<int, int>> dragging = std::nullopt);
    std::optional<std::string> write(const std::optional<std::string>& bytes) const;
    std::optional<std::string> step(std::vector<State>& from, std::vector<State>& to,
                                    const char* nothing);

    std::string path_;
    TrackRules rules_;
    State current_;
    std::vector<State> undo_;
    std::vector<State> redo_;
    // The key of the drag whose step is the last one of undo.
    std::optional<std::pair<int, int>> dragging_;
    std::optional<std::string> unreadable_;
};

}  // namespace brelvik::keys_file
