// Edits of the keys file, each written whole before it is taken, and the steps of undo between.
#include "keys_file/keys_editor.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <stdexcept>

#include "file_writing/file_writing.hpp"
#include "import_utils/file_loader.hpp"
#include "keys_file/keys_file.hpp"
#include "keys_file/keys_format.hpp"

namespace brelvik::keys_file {

namespace {

using tavolune::FractalsKeys;

// The tail of every refusal of a folder or another kind of node at the path; the writing helpers
// are given it for the same case.
constexpr std::string_view never_replaced =
    "which the keys editor never replaces; move it away to edit the keys";

// The largest number a key may hold: as a double it is still below 1e38.
constexpr float largest_key_number = 1e38f;

// What stands at the path: its bytes, no file (nothing in either), or why it cannot be read.
struct Disk {
    // Holds the file's bytes when it was read; left empty with unreadable also empty when nothing
    // stands at the path.
    std::optional<std::string> bytes;
    // The one line a maker reads, set only when something stands at the path but cannot be read.
    std::optional<std::string> unreadable;
};

// A folder or a foreign node gets its own wording. Otherwise the loader's description is cut after
// its last "\nError: ", so the path is named once: "Error loading file: k\nError: not a regular
// file" becomes "cannot edit k: not a regular file".
std::string unreadable_line(const std::string& path, const std::string& description) {
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored))
        return "cannot edit " + path + ": it is a folder, " + std::string(never_replaced);
    if (const char* node = file_writing::foreign_node(path))
        return "cannot edit " + path + ": it is " + node + ", " + std::string(never_replaced);
    constexpr std::string_view marker = "\nError: ";
    const std::size_t reason = description.rfind(marker);
    return "cannot edit " + path + ": " +
           (reason == std::string::npos ? description : description.substr(reason + marker.size()));
}

Disk read_disk(const std::string& path) {
    std::error_code ignored;
    // A link that leads nowhere is no file yet: a write makes the file where it leads.
    if (std::filesystem::status(path, ignored).type() == std::filesystem::file_type::not_found)
        return {};
    // The non-blocking read refuses anything that is not a regular file without waiting on it.
    import_utils::LoadedText text = import_utils::read_shader_text(path);
    if (auto* error = std::get_if<import_utils::LoadError>(&text))
        return {std::nullopt, unreadable_line(path, error->description)};
    return {std::get<std::string>(std::move(text)), std::nullopt};
}

// A zero of either sign is written "0" and read back as +0: the keys hold what the file says.
float plain(float number) { return number == 0.0f ? 0.0f : number; }

// The track's uniform name in quotes, as refusals show it.
std::string track_name(const FractalsKeys& keys, int track) {
    return "\"" + keys.tracks[static_cast<std::size_t>(track)].uniform + "\"";
}

// Example: 0.1f gives "0.1", the shortest text that reads back as the same float.
std::string number_words(float number) {
    if (std::isnan(number)) return "NaN";
    // The shortest text, even where the file would want more digits: this is for reading.
    char text[32];
    return std::string(text, std::to_chars(text, text + sizeof text, number).ptr);
}

}  // namespace

// The editor starts with empty undo and redo and no drag.
KeysEditor::KeysEditor(std::string path, FractalsKeys keys, std::optional<std::string> bytes,
                       TrackRules rules)
    : path_(std::move(path)),
      rules_(std::move(rules)),
      current_{std::move(keys), std::move(bytes)} {}

// Only the bytes of the disk are kept: a path that cannot be read starts with no bytes, as if no
// file stood there.
KeysEditor::KeysEditor(std::string path, FractalsKeys keys, TrackRules rules)
    : KeysEditor(path, std::move(keys), read_disk(path).bytes, std::move(rules)) {}

// Each look sets unreadable_ afresh, so a file that becomes readable again clears it. Bytes equal
// to the last ones read or written make no step. Other bytes always become a step; the keys change
// only when the text parses, keeps every rule and differs from the keys held. Example: the file
// deleted from outside gives no bytes, a kept step, and undo writes the old bytes back.
KeysEditor::Look KeysEditor::look_outside() {
    Disk disk = read_disk(path_);
    unreadable_ = std::move(disk.unreadable);
    if (unreadable_) return Look::unreadable;
    if (disk.bytes == current_.bytes) return Look::unchanged;
    State outside{current_.keys, std::move(disk.bytes)};
    Look look = Look::kept;
    if (outside.bytes) {
        ParsedKeys parsed = parse_keys(*outside.bytes, rules_);
        auto* keys = std::get_if<FractalsKeys>(&parsed);
        if (keys && !broken_rule(*keys) && !(*keys == current_.keys)) {
            outside.keys = std::move(*keys);
            look = Look::keys_taken;
        }
    }
    // Even bytes that give no keys are a step, so that undo brings them back rather than lose them.
    undo_.push_back(std::move(current_));
    redo_.clear();
    // A drag in progress cannot go on into the step before the outside bytes: its next move starts
    // a step of its own.
    dragging_.reset();
    current_ = std::move(outside);
    return look;
}

// True only when other keys were parsed from the file and taken.
bool KeysEditor::take_outside_edit() { return look_outside() == Look::keys_taken; }

// Unchanged and kept let the change go on; after kept, the change writes over the outside bytes,
// which undo still holds.
std::optional<std::string> KeysEditor::before_change() {
    switch (look_outside()) {
        case Look::unreadable:
            return unreadable_;
        case Look::keys_taken:
            return path_ +
                   " was saved from outside: its keys are taken, and undo goes back to the "
                   "editor's; nothing else was done";
        case Look::unchanged:
        case Look::kept:
            break;
    }
    return std::nullopt;
}

// Checks the track first, then the index. Example: with 5 tracks, track 7 gives "there is no track
// 7 (they are 0 to 4)". Callers that want only a track pass index 0, which also needs the track to
// hold a key.
std::optional<std::string> KeysEditor::bad_key(int track, int index) const {
    const int tracks = static_cast<int>(current_.keys.tracks.size());
    if (track < 0 || track >= tracks) {
        return "there is no track " + std::to_string(track) + " (they are 0 to " +
               std::to_string(tracks - 1) + ")";
    }
    const int keys =
        static_cast<int>(current_.keys.tracks[static_cast<std::size_t>(track)].keys.size());
    if (index < 0 || index >= keys) {
        return track_name(current_.keys, track) + " has no key " + std::to_string(index) +
               " (it has " + std::to_string(keys) + ")";
    }
    return std::nullopt;
}

namespace {

// A file that its owner made read-only is not ours to replace, even where the folder would let a
// rename do it; root, whom access() lets write anything, is held to the file's own bits.
bool is_read_only(const std::string& path) {
    // Checks follow the link to the file it leads to; a target that is missing or not a regular
    // file is not called read-only, and the write decides.
    const std::string target = file_writing::linked_target(path);
    struct stat status {};
    if (::stat(target.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
    // No write bit at all refuses even a user whom access() would let write.
    if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;
    return ::access(target.c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS);
}

}  // namespace

// Some bytes are written whole through a temporary and a rename; none means the file is removed.
// Any exception from the writing helpers becomes the returned line.
std::optional<std::string> KeysEditor::write(const std::optional<std::string>& bytes) const {
    try {
        if (bytes) {
            if (is_read_only(path_))
                return "cannot edit " + path_ + ": it is read-only; make it writable to edit the keys";
            file_writing::write_file_atomically(
                path_, std::vector<std::uint8_t>(bytes->begin(), bytes->end()), never_replaced);
            return std::nullopt;
        }
        // No file stood there before: the one that the editor made goes.
        const std::string target = file_writing::writable_file_target(path_, never_replaced);
        // A file already gone counts as removed.
        if (::unlink(target.c_str()) != 0 && errno != ENOENT)
            return "cannot remove " + path_ + ": " + std::strerror(errno);
        return std::nullopt;
    } catch (const std::exception& error) {
        return std::string(error.what());
    }
}

// Keys equal to the ones held are neither written nor a step. The rules are checked and the bytes
// written before anything is taken, so a refusal or a failed write leaves keys, undo and redo as
// they were.
std::optional<std::string> KeysEditor::change(FractalsKeys keys,
                                              std::optional<std::pair<int, int>> dragging) {
    if (keys == current_.keys) return std::nullopt;
    if (auto broken = broken_rule(keys)) return broken;
    std::string bytes = format_keys(keys);
    if (auto failure = write(bytes)) return failure;
    // Only a move with the same drag key as the last step joins it. Example: move_key(2, 3, ...)
    // twice pushes once, and one undo goes back to before both moves; end_drag() makes the next
    // move a new step.
    if (!dragging || dragging != dragging_) undo_.push_back(std::move(current_));
    redo_.clear();
    dragging_ = dragging;
    current_ = State{std::move(keys), std::move(bytes)};
    return std::nullopt;
}

std::optional<std::string> KeysEditor::move_key(int track, int index, float time, float value) {
    if (auto refusal = before_change()) return refusal;
    if (auto bad = bad_key(track, index)) return bad;
    // Only finite is needed here: the clamp below brings the time within what a key may hold.
    if (!std::isfinite(time)) return "the time " + number_words(time) + " is not a finite number";
    if (!is_key_number(value))
        return "the value " + number_words(value) + " is not a finite number below 1e38";
    FractalsKeys keys = current_.keys;
    std::vector<tavolune::Key>& list = keys.tracks[static_cast<std::size_t>(track)].keys;
    const auto at = static_cast<std::size_t>(index);
    constexpr float infinity = std::numeric_limits<float>::infinity();
    // The floor is the smallest float above the previous key's time, so keys stay strictly
    // ordered. Example: neighbours at 1.0 and 2.0 and a time of 5 give the largest float below
    // 2.0; the first key's floor is -1e38, the last key's ceiling 1e38.
    const float lowest = at > 0 ? std::nextafter(list[at - 1].time, infinity) : -largest_key_number;
    const float highest =
        at + 1 < list.size() ? std::nextafter(list[at + 1].time, -infinity) : largest_key_number;
    // Keys given from the start that break the rule leave no room: broken_rule refuses them below.
    if (lowest <= highest) list[at].time = plain(std::clamp(time, lowest, highest));
    list[at].value = plain(value);
    // The track and index together are the drag key that change() compares.
    return change(std::move(keys), std::pair{track, index});
}

void KeysEditor::end_drag() { dragging_.reset(); }

// Every call is one step of undo; only move_key and replace_keys join a drag.
std::optional<std::string> KeysEditor::set_value(int track, int index, float value) {
    if (auto refusal = before_change()) return refusal;
    if (auto bad = bad_key(track, index)) return bad;
    if (!is_key_number(value))
        return "the value " + number_words(value) + " is not a finite number below 1e38";
    FractalsKeys keys = current_.keys;
    keys.tracks[static_cast<std::size_t>(track)].keys[static_cast<std::size_t>(index)].value =
        plain(value);
    return change(std::move(keys));
}

std::optional<std::string> KeysEditor::set_curve(int track, int index, tavolune::Curve curve) {
    if (auto refusal = before_change()) return refusal;
    if (auto bad = bad_key(track, index)) return bad;
    // A Curve cast from a number outside the named curves is refused here, before format_keys
    // would meet it.
    if (static_cast<std::size_t>(curve) >= tavolune::curve_names.size())
        return "that is not one of the curves ease, hold, linear, smoothstep";
    FractalsKeys keys = current_.keys;
    keys.tracks[static_cast<std::size_t>(track)].keys[static_cast<std::size_t>(index)].curve =
        curve;
    return change(std::move(keys));
}

std::optional<std::string> KeysEditor::add_key(int track, float time, int* added_index) {
    if (auto refusal = before_change()) return refusal;
    if (auto bad = bad_key(track, 0)) return bad;
    if (!is_key_number(time))
        return "the time " + number_words(time) + " is not a finite number below 1e38";
    FractalsKeys keys = current_.keys;
    tavolune::KeyTrack& made = keys.tracks[static_cast<std::size_t>(track)];
    // The first key at or after the time; the track holds at least one key, since bad_key(track,
    // 0) passed.
    const auto after =
        std::lower_bound(made.keys.begin(), made.keys.end(), time,
                         [](const tavolune::Key& key, float wanted) { return key.time < wanted; });
    if (after != made.keys.end() && after->time == time)
        return track_name(current_.keys, track) + " already has a key at " + number_words(time);
    // Dereferencing after at begin is safe because the track is not empty.
    const tavolune::Curve curve = after == made.keys.begin() ? after->curve : (after - 1)->curve;
    // Taken before the insert, which can move the keys and leave after invalid.
    const auto index = static_cast<int>(after - made.keys.begin());
    // value_at runs before the key is inserted, so the new key holds the value the track already
    // had at that time.
    made.keys.insert(after, tavolune::Key{plain(time), plain(made.value_at(time)), curve});
    if (auto failure = change(std::move(keys))) return failure;
    // Set only when the change was taken.
    if (added_index) *added_index = index;
    return std::nullopt;
}

std::optional<std::string> KeysEditor::delete_key(int track, int index) {
    if (auto refusal = before_change()) return refusal;
    if (auto bad = bad_key(track, index)) return bad;
    FractalsKeys keys = current_.keys;
    std::vector<tavolune::Key>& list = keys.tracks[static_cast<std::size_t>(track)].keys;
    // Removing the only key is refused.
    if (list.size() == 1) return track_name(current_.keys, track) + " keeps at least one key";
    list.erase(list.begin() + index);
    return change(std::move(keys));
}

// There is no bad_key check here: the keys as a whole go through broken_rule in change().
std::optional<std::string> KeysEditor::replace_keys(FractalsKeys keys, bool dragging) {
    if (auto refusal = before_change()) return refusal;
    // No key of the file has this place: the steps of one drag of many keys share it.
    constexpr std::pair<int, int> many_keys{-1, -1};
    return change(std::move(keys), dragging ? std::optional(many_keys) : std::nullopt);
}

std::optional<std::string> KeysEditor::add_track(const std::string& uniform, float value) {
    if (auto refusal = before_change()) return refusal;
    // A name is non-empty, does not start with a digit, and holds only letters, digits and
    // underscores; "2x" and "a-b" are refused.
    const bool is_name = !uniform.empty() && !(uniform[0] >= '0' && uniform[0] <= '9') &&
                         std::all_of(uniform.begin(), uniform.end(), [](char c) {
                             return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
                         });
    if (!is_name) return "\"" + uniform + "\" is not a uniform's name";
    // index_of gives a place inside the list only for a uniform that already has a track.
    if (current_.keys.index_of(uniform) < current_.keys.tracks.size())
        return "\"" + uniform + "\" has a track already";
    if (auto refused = refused_uniform(uniform, rules_)) return refused;
    // With no list of the shader's uniforms in the rules, any allowed name passes.
    if (rules_.uniforms && std::none_of(rules_.uniforms->begin(), rules_.uniforms->end(),
                                        [&](const ShaderUniform& u) { return u.name == uniform; }))
        return "the track \"" + uniform + "\" is for a uniform that " + rules_.shader_name +
               " does not declare";
    if (!is_key_number(value))
        return "the value " + number_words(value) + " is not a finite number below 1e38";
    FractalsKeys keys = current_.keys;
    // In the order the file lists them once read back: after the fractals' five, by name.
    const std::size_t first =
        rules_.scene == tavolune::KeysScene::fractals
            ? std::min(keys.tracks.size(), tavolune::fractals_track_names.size())
            : 0;
    auto at = keys.tracks.begin() + static_cast<std::ptrdiff_t>(first);
    while (at != keys.tracks.end() && at->uniform < uniform) ++at;
    // The new track follows time and holds one hold key at 0.
    keys.tracks.insert(at, tavolune::KeyTrack{tavolune::TrackInput::time,
                                              {{0.0f, plain(value), tavolune::Curve::hold}},
                                              uniform});
    return change(std::move(keys));
}

std::optional<std::string> KeysEditor::remove_track(int track) {
    if (auto refusal = before_change()) return refusal;
    if (auto bad = bad_key(track, 0)) return bad;
    FractalsKeys keys = current_.keys;
    // The reference is read only before the erase that would leave it dangling.
    const std::string& uniform = keys.tracks[static_cast<std::size_t>(track)].uniform;
    if (rules_.scene == tavolune::KeysScene::fractals &&
        std::find(tavolune::fractals_track_names.begin(), tavolune::fractals_track_names.end(),
                  uniform) != tavolune::fractals_track_names.end())
        return track_name(current_.keys, track) + " is one of the fractals scene's own five tracks";
    // Each of the fractals' five has already been refused above.
    keys.tracks.erase(keys.tracks.begin() + track);
    return change(std::move(keys));
}

std::optional<std::string> KeysEditor::step(std::vector<State>& from, std::vector<State>& to,
                                            const char* nothing) {
    // An outside save is taken first, as a step of its own: undo then goes back over it.
    if (look_outside() == Look::unreadable) return unreadable_;
    // An outside save found by the look above clears redo, so redo then has nothing to do.
    if (from.empty()) return std::string(nothing);
    // Written before the stacks move: a failed write leaves undo and redo as they were. No bytes
    // removes the file the first change made.
    if (auto failure = write(from.back().bytes)) return failure;
    to.push_back(std::move(current_));
    current_ = std::move(from.back());
    from.pop_back();
    // Neither a drag before the step nor one after it can join the step that undo or redo lands
    // on.
    dragging_.reset();
    return std::nullopt;
}

// The state left goes onto redo.
std::optional<std::string> KeysEditor::undo() { return step(undo_, redo_, "nothing to undo"); }

// The same step the other way: the state left goes back onto undo.
std::optional<std::string> KeysEditor::redo() { return step(redo_, undo_, "nothing to redo"); }

}  // namespace brelvik::keys_file
