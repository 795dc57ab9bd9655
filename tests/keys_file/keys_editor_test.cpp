// The keys edited in place: each edit's effect or refusal, a drag as one step, undo and redo to
// the byte, a save from outside taken and kept, and names that are not a file left alone.
#include "keys_file/keys_editor.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>

#include "keys_file/keys_format.hpp"
#include "keys_file/keys_texts.hpp"
#include "support/temporary_directory.hpp"

namespace brelvik::keys_file {
namespace {

using tavolune::Curve;
using tavolune::FractalsKeys;

// Opens in binary mode with truncation, so the file ends up holding exactly the bytes of text with
// no newline translation; the tests compare files to strings byte for byte.
void write_text(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Replaces only the first occurrence of from. A missing from fails the test with from in the
// message, and the text comes back unchanged.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Each test starts with the shipped keys text at path_ inside its own temporary folder. editor()
// builds an editor from that same text and its parse, so the editor starts out knowing the file
// holds exactly shipped_.
class KeysEditorTest : public ::testing::Test {
protected:
    void SetUp() override { write_text(path_, shipped_); }
    // Returns a new editor on each call, with no undo history of its own.
    KeysEditor editor() const { return KeysEditor(path_, parsed_keys(shipped_), shipped_); }
    std::string on_disk() const { return testing::read_file(path_); }

    testing::TemporaryDirectory folder_{"keys-editor"};
    // Members initialise in declaration order, so folder_ must stay above path_, which is built
    // from its path.
    const std::string path_ = (folder_.path() / "tav-fractals.keys").string();
    const std::string shipped_ = shipped_keys_text();
    // The parse of the shipped text: every refused edit must leave the keys equal to this, and
    // every accepted edit's expected keys start from a copy of it.
    const FractalsKeys original_ = parsed_keys(shipped_keys_text());
};

// One edit tried on a fresh editor. A non-null refusal marks a refused edit and gives its whole
// expected line; otherwise effect applies the same change to a copy of original_. added_index is
// the index add_key should report through the int pointer, and it stays -1 for edits that add
// nothing.
struct EditCase {
    const char* name;
    // Gets the editor and the int that add_key fills with the new key's index; returns nullopt
    // when the edit is taken and the refusal line otherwise.
    std::function<std::optional<std::string>(KeysEditor&, int*)> edit;
    // What the keys become from the shipped ones; nothing for a refusal.
    std::function<void(FractalsKeys&)> effect;
    const char* refusal;
    int added_index = -1;
};

TEST_F(KeysEditorTest, EachEditChangesTheKeysAndTheFileOrIsRefusedInOneLine) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    // Gives a reference into a track's keys; the casts are needed because the editor's track and
    // key indices are ints.
    const auto key = [](FractalsKeys& keys, int track, int index) -> tavolune::Key& {
        return keys.tracks[static_cast<std::size_t>(track)].keys[static_cast<std::size_t>(index)];
    };
    // Refusal lines are compared whole, so they also fix how numbers are printed ("2e+38", "inf")
    // and the bounds named. From them, the shipped keys have five tracks, track 0 "juliaXunit" has
    // six keys, and tracks 2 and 3 have one key each.
    const EditCase cases[] = {
        {"a move between the neighbours",
         [](KeysEditor& e, int*) { return e.move_key(0, 1, 2600.0f, 0.5f); },
         [&](FractalsKeys& k) {
             // 2600 lies between key 0 and key 2 of track 0, so the time and value are taken as
             // given and the key keeps its hold curve.
             key(k, 0, 1) = {2600.0f, 0.5f, Curve::hold};
         },
         nullptr},
        {"a move held after the key before",
         [](KeysEditor& e, int*) { return e.move_key(0, 1, -50.0f, 0.25f); },
         [&](FractalsKeys& k) {
             // A time before the key before is clamped to the smallest float above that key's
             // time, so times stay strictly increasing: -50 becomes nextafter(0, 1).
             key(k, 0, 1) = {std::nextafter(0.0f, 1.0f), 0.25f, Curve::hold};
         },
         nullptr},
        {"a move held before the key after",
         [](KeysEditor& e, int*) { return e.move_key(0, 1, 1e9f, 0.25f); },
         [&](FractalsKeys& k) {
             // Likewise 1e9 becomes the largest float below 3000, the time of the key after.
             key(k, 0, 1) = {std::nextafter(3000.0f, 0.0f), 0.25f, Curve::hold};
         },
         nullptr},
        {"the last key held below 1e38",
         [](KeysEditor& e, int*) { return e.move_key(0, 5, 3e38f, 1.0f); },
         [&](FractalsKeys& k) {
             // Key 5 is the last of track 0's six keys, so there is no key after it; 3e38 is
             // clamped to the bound of 1e38.
             key(k, 0, 5) = {1e38f, 1.0f, Curve::hold};
         },
         nullptr},
        {"the first key held above -1e38",
         [](KeysEditor& e, int*) { return e.move_key(4, 0, -3e38f, -0.0f); },
         [&](FractalsKeys& k) {
             // With no key before track 4's first key, -3e38 is clamped to -1e38, and the key
             // keeps its ease curve.
             key(k, 4, 0) = {-1e38f, 0.0f, Curve::ease};
         },
         nullptr},
        {"a move to no time", [&](KeysEditor& e, int*) { return e.move_key(0, 1, nan, 0.0f); },
         nullptr, "the time NaN is not a finite number"},
        {"a move to a value too large",
         [](KeysEditor& e, int*) { return e.move_key(0, 1, 2600.0f, 2e38f); }, nullptr,
         "the value 2e+38 is not a finite number below 1e38"},
        {"a track that is not there",
         [](KeysEditor& e, int*) { return e.move_key(5, 0, 0.0f, 0.0f); }, nullptr,
         "there is no track 5 (they are 0 to 4)"},
        {"a key past the last", [](KeysEditor& e, int*) { return e.set_value(2, 1, 0.0f); },
         nullptr, "\"phoenixXunit\" has no key 1 (it has 1)"},
        {"a key before the first", [](KeysEditor& e, int*) { return e.delete_key(0, -1); }, nullptr,
         "\"juliaXunit\" has no key -1 (it has 6)"},
        {"a value", [](KeysEditor& e, int*) { return e.set_value(0, 3, 0.75f); },
         [&](FractalsKeys& k) { key(k, 0, 3).value = 0.75f; }, nullptr},
        {"an infinite value", [&](KeysEditor& e, int*) { return e.set_value(0, 3, -inf); }, nullptr,
         "the value -inf is not a finite number below 1e38"},
        {"a curve", [](KeysEditor& e, int*) { return e.set_curve(4, 1, Curve::linear); },
         [&](FractalsKeys& k) { key(k, 4, 1).curve = Curve::linear; }, nullptr},
        {"a curve that is none",
         [](KeysEditor& e, int*) { return e.set_curve(0, 0, static_cast<Curve>(9)); }, nullptr,
         "that is not one of the curves ease, hold, linear, smoothstep"},
        {"a key between two, on the curve there",
         [](KeysEditor& e, int* added) { return e.add_key(0, 1250.0f, added); },
         [&](FractalsKeys& k) {
             // The value is read from the track as it stands before the insert, so the new key
             // lands on the curve already drawn there; it takes index 1, between keys 0 and 1.
             const float value = k.tracks[0].value_at(1250.0f);
             k.tracks[0].keys.insert(k.tracks[0].keys.begin() + 1, {1250.0f, value, Curve::ease});
         },
         nullptr, 1},
        {"a key before the first, with its curve",
         [](KeysEditor& e, int* added) { return e.add_key(4, -100.0f, added); },
         [](FractalsKeys& k) {
             // Before track 4's first key, the new key is expected with value 1.0 and the same
             // ease curve that the first key of track 4 carries in the case above, and it gets
             // index 0.
             k.tracks[4].keys.insert(k.tracks[4].keys.begin(), {-100.0f, 1.0f, Curve::ease});
         },
         nullptr, 0},
        {"a key after the last",
         [](KeysEditor& e, int* added) { return e.add_key(1, 9000.0f, added); },
         [](FractalsKeys& k) {
             // Past the last of track 1's six keys, the new key gets index 6, value 0.505 and
             // curve hold.
             k.tracks[1].keys.push_back({9000.0f, 0.505f, Curve::hold});
         },
         nullptr, 6},
        {"a key at a key's time",
         [](KeysEditor& e, int* added) { return e.add_key(0, 2500.0f, added); }, nullptr,
         "\"juliaXunit\" already has a key at 2500"},
        {"a key at no time", [&](KeysEditor& e, int* added) { return e.add_key(1, inf, added); },
         nullptr, "the time inf is not a finite number below 1e38"},
        {"a key on a track that is not there",
         [](KeysEditor& e, int* added) { return e.add_key(-1, 0.0f, added); }, nullptr,
         "there is no track -1 (they are 0 to 4)"},
        {"a key deleted", [](KeysEditor& e, int*) { return e.delete_key(0, 2); },
         [](FractalsKeys& k) { k.tracks[0].keys.erase(k.tracks[0].keys.begin() + 2); }, nullptr},
        {"the last key of a track", [](KeysEditor& e, int*) { return e.delete_key(3, 0); }, nullptr,
         "\"phoenixYunit\" keeps at least one key"},
    };
    // Each case runs on a fresh file and a fresh editor, so no case sees another's edit.
    for (const EditCase& edit : cases) {
        SCOPED_TRACE(edit.name);
        // Written again because each accepted case leaves its own edit on disk.
        write_text(path_, shipped_);
        KeysEditor editor = this->editor();
        int added = -1;
        const std::optional<std::string> result = edit.edit(editor, &added);
        // A refusal must leave all three untouched: the keys, the bytes on disk and the undo
        // history.
        if (edit.refusal) {
            EXPECT_EQ(result, std::optional<std::string>(edit.refusal));
            EXPECT_EQ(editor.keys(), original_);
            EXPECT_EQ(on_disk(), shipped_);
            EXPECT_FALSE(editor.can_undo());
            continue;
        }
        EXPECT_EQ(result, std::nullopt);
        FractalsKeys expected = original_;
        edit.effect(expected);
        EXPECT_EQ(editor.keys(), expected);
        // The whole file is compared with format_keys' layout of the expected keys, so an accepted
        // edit rewrites the file rather than patching it.
        EXPECT_EQ(on_disk(), format_keys(expected));
        EXPECT_EQ(added, edit.added_index);
        EXPECT_TRUE(editor.can_undo());
    }
}

// Several moves of one key with no end_drag between them must undo as one step, and redo as one.
TEST_F(KeysEditorTest, TheMovesOfOneDragAreOneStepOfUndo) {
    KeysEditor editor = this->editor();
    for (const float time : {2600.0f, 2700.0f, 2800.0f})
        ASSERT_EQ(editor.move_key(0, 1, time, time / 10000.0f), std::nullopt);
    const std::string dragged = on_disk();
    EXPECT_EQ(editor.keys().tracks[0].keys[1].time, 2800.0f);
    ASSERT_EQ(editor.undo(), std::nullopt);
    EXPECT_EQ(on_disk(), shipped_);
    EXPECT_EQ(editor.keys(), original_);
    // A single undo emptied the history, so the three moves were one step.
    EXPECT_FALSE(editor.can_undo());
    ASSERT_EQ(editor.redo(), std::nullopt);
    EXPECT_EQ(on_disk(), dragged);

    // A drag ended, then another of the same key: a step of its own.
    editor.end_drag();
    // After end_drag, even a move of the same key starts its own step, so one undo returns to the
    // dragged file.
    ASSERT_EQ(editor.move_key(0, 1, 2900.0f, 0.29f), std::nullopt);
    ASSERT_EQ(editor.undo(), std::nullopt);
    EXPECT_EQ(on_disk(), dragged);
    // Another key taken without an end: also a step of its own.
    ASSERT_EQ(editor.move_key(0, 1, 2650.0f, 0.3f), std::nullopt);
    const std::string first_key_moved = on_disk();
    ASSERT_EQ(editor.move_key(0, 3, 5400.0f, -1.0f), std::nullopt);
    ASSERT_EQ(editor.undo(), std::nullopt);
    EXPECT_EQ(on_disk(), first_key_moved);
    // Two more undos, first to the dragged file and then to the shipped one, show the moves of key
    // 1 and key 3 were separate steps.
    ASSERT_EQ(editor.undo(), std::nullopt);
    EXPECT_EQ(on_disk(), dragged);
    ASSERT_EQ(editor.undo(), std::nullopt);
    EXPECT_EQ(on_disk(), shipped_);
}

TEST_F(KeysEditorTest, UndoAndRedoWriteBackTheBytesToTheLetter) {
    // A file of another layout than the editor's: undo brings that layout back too.
    std::string odd = shipped_;
    // Each ", " becomes " ,\t"; for example `"time": 0, "value"` becomes `"time": 0 ,\t"value"`.
    // Resuming the search at the replaced spot ends the loop, because " ,\t" holds no ", ".
    for (std::size_t at = odd.find(", "); at != std::string::npos; at = odd.find(", ", at))
        odd.replace(at, 2, " ,\t");
    write_text(path_, odd);
    // The editor is told the file holds the odd layout, not the one it would write itself.
    KeysEditor editor(path_, parsed_keys(odd), odd);
    // written[i] is the file's bytes after i edits, with written[0] in the odd layout.
    std::vector<std::string> written = {odd};
    ASSERT_EQ(editor.set_value(0, 0, 1.5f), std::nullopt);
    written.push_back(on_disk());
    ASSERT_EQ(editor.set_curve(0, 0, Curve::smoothstep), std::nullopt);
    written.push_back(on_disk());
    ASSERT_EQ(editor.add_key(2, 100.0f), std::nullopt);
    written.push_back(on_disk());
    // Walking back from 2 to 0, each undo must restore the exact earlier bytes, including the odd
    // layout that format_keys would not produce, and keys matching those bytes.
    for (int at = 2; at >= 0; --at) {
        ASSERT_EQ(editor.undo(), std::nullopt);
        EXPECT_EQ(on_disk(), written[static_cast<std::size_t>(at)]);
        EXPECT_EQ(editor.keys(), parsed_keys(written[static_cast<std::size_t>(at)]));
    }
    // A fourth undo is refused in one line and leaves the file as it is.
    EXPECT_EQ(editor.undo(), std::optional<std::string>("nothing to undo"));
    EXPECT_EQ(on_disk(), odd);
    // Redo replays the three writes, again byte for byte.
    for (std::size_t at = 1; at <= 3; ++at) {
        ASSERT_EQ(editor.redo(), std::nullopt);
        EXPECT_EQ(on_disk(), written[at]);
    }
    EXPECT_EQ(editor.redo(), std::optional<std::string>("nothing to redo"));
    // A new edit after an undo leaves nothing to redo.
    ASSERT_EQ(editor.undo(), std::nullopt);
    // The undo leaves one step to redo, and the delete that follows must drop it.
    ASSERT_TRUE(editor.can_redo());
    ASSERT_EQ(editor.delete_key(0, 0), std::nullopt);
    EXPECT_FALSE(editor.can_redo());
}

// The editor starts with no file at the path: the built-in keys and no text.
TEST_F(KeysEditorTest, UndoingTheEditThatMadeTheFileRemovesIt) {
    std::filesystem::remove(path_);
    KeysEditor editor(path_, FractalsKeys::built_in(), std::nullopt);
    ASSERT_EQ(editor.set_value(2, 0, 0.5f), std::nullopt);
    // The first edit creates the file.
    EXPECT_EQ(parsed_keys(on_disk()), editor.keys());
    ASSERT_EQ(editor.undo(), std::nullopt);
    // symlink_status, so that even a dangling link left at the path would count as something
    // there.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(path_)));
    EXPECT_EQ(editor.keys(), FractalsKeys::built_in());
    ASSERT_EQ(editor.redo(), std::nullopt);
    EXPECT_EQ(editor.keys().tracks[2].keys[0].value, 0.5f);
    // Redo writes the file again in the editor's own layout.
    EXPECT_EQ(on_disk(), format_keys(editor.keys()));
}

TEST_F(KeysEditorTest, ASaveFromOutsideIsTakenAndNeverWrittenOver) {
    KeysEditor editor = this->editor();
    ASSERT_EQ(editor.set_value(0, 0, 1.5f), std::nullopt);
    const std::string edited = on_disk();
    // The editor's own write just now does not count as a save from outside.
    EXPECT_FALSE(editor.take_outside_edit());

    // Built from shipped_, not edited, so the outside save also drops the editor's 1.5; replaced
    // fails the test if "0.186" is not in the text.
    const std::string outside = replaced(shipped_, "0.186", "0.25");
    write_text(path_, outside);
    // Taken once: the editor's keys become the saved ones, and the file stays exactly as the
    // outside wrote it.
    EXPECT_TRUE(editor.take_outside_edit());
    EXPECT_EQ(editor.keys(), parsed_keys(outside));
    EXPECT_EQ(on_disk(), outside);
    // The same save is not taken a second time.
    EXPECT_FALSE(editor.take_outside_edit());
    // The taken save counts as a step of undo, which goes back to the editor's own bytes.
    ASSERT_EQ(editor.undo(), std::nullopt);
    EXPECT_EQ(on_disk(), edited);
    EXPECT_EQ(editor.keys(), parsed_keys(edited));
    ASSERT_EQ(editor.redo(), std::nullopt);
    EXPECT_EQ(on_disk(), outside);

    // An edit meant for the keys before the save does nothing but take it.
    const std::string again = replaced(shipped_, "0.588", "0.5");
    // This save is not yet taken when the next edit comes.
    write_text(path_, again);
    EXPECT_EQ(
        editor.delete_key(1, 1),
        std::optional<std::string>(path_ + " was saved from outside: its keys are taken, and undo "
                                           "goes back to the editor's; nothing else was done"));
    EXPECT_EQ(editor.keys(), parsed_keys(again));
    EXPECT_EQ(on_disk(), again);
    // Undo goes back to the save taken before, so each save taken from outside is a step of its
    // own.
    ASSERT_EQ(editor.undo(), std::nullopt);
    EXPECT_EQ(on_disk(), outside);
}

// What stands at the path after a save from outside; nothing for no file at all.
struct OutsideCase {
    const char* name;
    // Maps the editor's last text to what the outside leaves at the path; nullopt means the file
    // was removed.
    std::optional<std::string> (*outside)(const std::string& edited);
};

TEST_F(KeysEditorTest, ASaveFromOutsideThatGivesNoOtherKeysKeepsThemAndIsKeptForUndo) {
    const OutsideCase cases[] = {
        {"a half-written text",
         [](const std::string& edited) -> std::optional<std::string> {
             // A cut through the middle: a 400-byte text would leave its first 200 bytes, which do
             // not parse as keys.
             return edited.substr(0, edited.size() / 2);
         }},
        {"the file removed", [](const std::string&) -> std::optional<std::string> { return {}; }},
        {"the same keys in another layout",
         [](const std::string& edited) -> std::optional<std::string> {
             // Only the spacing around the version changes, so the text parses to the same keys.
             return replaced(edited, "\"version\": 1,", "\"version\":1 ,");
         }},
    };
    // Nothing at the path gives nullopt; symlink_status means a dangling link would still count as
    // something there.
    const auto disk = [&]() -> std::optional<std::string> {
        if (!std::filesystem::exists(std::filesystem::symlink_status(path_))) return std::nullopt;
        return on_disk();
    };
    for (const OutsideCase& outside : cases) {
        SCOPED_TRACE(outside.name);
        write_text(path_, shipped_);
        KeysEditor editor = this->editor();
        ASSERT_EQ(editor.set_value(0, 0, 1.5f), std::nullopt);
        const std::string edited = on_disk();
        const FractalsKeys keys = editor.keys();
        const std::optional<std::string> saved = outside.outside(edited);
        if (saved) {
            write_text(path_, *saved);
        } else {
            std::filesystem::remove(path_);
        }
        // None of these gives other keys, so nothing is taken: the keys stay, and whatever the
        // outside left stays on disk.
        EXPECT_FALSE(editor.take_outside_edit());
        EXPECT_EQ(editor.keys(), keys);
        EXPECT_EQ(disk(), saved);
        // The next edit writes the keys again; undo brings what was saved back, and then the
        // editor's own.
        ASSERT_EQ(editor.set_curve(0, 0, Curve::linear), std::nullopt);
        FractalsKeys expected = keys;
        expected.tracks[0].keys[0].curve = Curve::linear;
        // The edit writes the whole file in the editor's layout, which also makes it anew where it
        // was removed.
        EXPECT_EQ(disk(), format_keys(expected));
        ASSERT_EQ(editor.undo(), std::nullopt);
        // The first undo puts back what the outside left, even a half text or no file at all.
        EXPECT_EQ(disk(), saved);
        EXPECT_EQ(editor.keys(), keys);
        // Two more undos reach the editor's edit and then the shipped bytes, and then the history
        // is empty.
        ASSERT_EQ(editor.undo(), std::nullopt);
        EXPECT_EQ(disk(), edited);
        ASSERT_EQ(editor.undo(), std::nullopt);
        EXPECT_EQ(disk(), shipped_);
        EXPECT_FALSE(editor.can_undo());
    }
}

struct NodeCase {
    const char* kind;
    // kind is put into the refusal line as it stands, so it reads like "a FIFO".
    void (*make)(const std::string& path);
};

TEST_F(KeysEditorTest, AFifoAFolderOrADeviceInTheFilesPlaceIsRefusedAtOnceAndLeftThere) {
    std::vector<NodeCase> nodes = {
        {"a FIFO", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
        {"a folder", [](const std::string& path) { std::filesystem::create_directory(path); }},
    };
    // A device needs root, as the test suite runs; it has /dev/null's numbers, so that a wrong
    // write into it would lose nothing.
    if (::geteuid() == 0) {
        nodes.push_back({"a character device", [](const std::string& path) {
                             ASSERT_EQ(::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
                         }});
    }
    for (const NodeCase& node : nodes) {
        SCOPED_TRACE(node.kind);
        write_text(path_, shipped_);
        KeysEditor editor = this->editor();
        ASSERT_EQ(editor.set_value(0, 0, 1.5f), std::nullopt);
        const FractalsKeys keys = editor.keys();
        // The node is put in the file's place only after an edit, so the editor has a step it
        // could undo.
        std::filesystem::remove(path_);
        node.make(path_);
        const std::optional<std::string> refusal = "cannot edit " + path_ + ": it is " + node.kind +
                                                   ", which the keys editor never replaces; move "
                                                   "it away to edit the keys";
        // A node at the path is not taken as a save from outside.
        EXPECT_FALSE(editor.take_outside_edit());
        // Edits of three kinds and the undo each get the same line, and none of them touches the
        // keys or the history.
        EXPECT_EQ(editor.move_key(0, 1, 2600.0f, 0.0f), refusal);
        EXPECT_EQ(editor.set_curve(0, 1, Curve::ease), refusal);
        EXPECT_EQ(editor.add_key(0, 100.0f), refusal);
        EXPECT_EQ(editor.undo(), refusal);
        EXPECT_EQ(editor.keys(), keys);
        EXPECT_TRUE(editor.can_undo());
        // The node is still there and still not a file; the three types are accepted because every
        // case shares this check.
        const auto type = std::filesystem::symlink_status(path_).type();
        EXPECT_TRUE(type == std::filesystem::file_type::fifo ||
                    type == std::filesystem::file_type::directory ||
                    type == std::filesystem::file_type::character);
        // Removed so that the next case's write_text can make a file there again.
        std::filesystem::remove(path_);
    }
}

TEST_F(KeysEditorTest, ALinkIsWrittenThroughToWhereItLeadsAndStaysALink) {
    std::filesystem::create_directory(folder_.path() / "real");
    const std::string real = (folder_.path() / "real" / "tav-fractals.keys").string();
    write_text(real, shipped_);
    std::filesystem::remove(path_);
    // A relative target, resolved from the folder of path_, so the link leads to
    // real/tav-fractals.keys.
    std::filesystem::create_symlink("real/tav-fractals.keys", path_);
    KeysEditor editor(path_, original_);
    ASSERT_EQ(editor.set_value(0, 0, 1.5f), std::nullopt);
    // The edit goes into the target, and path_ itself stays a link.
    EXPECT_TRUE(std::filesystem::is_symlink(path_));
    EXPECT_EQ(testing::read_file(real), format_keys(editor.keys()));
    EXPECT_EQ(editor.keys().tracks[0].keys[0].value, 1.5f);
    ASSERT_EQ(editor.undo(), std::nullopt);
    EXPECT_TRUE(std::filesystem::is_symlink(path_));
    EXPECT_EQ(testing::read_file(real), shipped_);
    // Exactly one entry in the target's folder after the edit and the undo: nothing written beside
    // the target is left there.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.path() / "real"),
                            std::filesystem::directory_iterator()),
              1);
}

// Permission bits of what stands at the path.
mode_t mode_of(const std::string& path) {
    // stat follows links, so this gives the mode of what a link leads to.
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    // Masked with 07777 to keep the permission, setuid, setgid and sticky bits and drop the bits
    // of the file's type.
    return status.st_mode & 07777;
}

// The process's umask for one test, and back.
class Umask {
public:
    // umask returns the mask it replaces, which the destructor sets back; copying is deleted so
    // that it is set back once only.
    explicit Umask(mode_t mask) : before_(::umask(mask)) {}
    ~Umask() { ::umask(before_); }
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t before_;
};

TEST_F(KeysEditorTest, AnEditKeepsWhoMayReadAndWriteTheFileAndANewFileFollowsTheUmask) {
    const Umask mask(002);
    // Each mode must survive both the edit's write and the undo's.
    for (const mode_t mode : {0600, 0640, 0664, 0755}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(::chmod(path_.c_str(), mode), 0);
        KeysEditor edited = editor();
        ASSERT_EQ(edited.set_value(0, 0, 1.25f), std::nullopt);
        // Proves a write happened, so that the mode check below means something.
        EXPECT_NE(on_disk(), shipped_);
        EXPECT_EQ(mode_of(path_), mode);
        ASSERT_EQ(edited.undo(), std::nullopt);
        EXPECT_EQ(on_disk(), shipped_);
        EXPECT_EQ(mode_of(path_), mode);
    }
    std::filesystem::remove(path_);
    KeysEditor made(path_, original_, std::nullopt);
    ASSERT_EQ(made.set_value(0, 0, 1.25f), std::nullopt);
    // A file the editor makes new follows the umask: 0666 with 002 cleared gives 0664.
    EXPECT_EQ(mode_of(path_), static_cast<mode_t>(0664));
}

TEST_F(KeysEditorTest, AWriteThatFailsNamesTheFileAndTheReasonAndKeepsTheKeys) {
    std::filesystem::remove(path_);
    // A dangling link into a folder "gone" that does not exist, so the write through it must fail.
    std::filesystem::create_symlink("gone/tav-fractals.keys", path_);
    KeysEditor editor(path_, original_, std::nullopt);
    EXPECT_EQ(editor.set_value(0, 0, 1.5f),
              std::optional<std::string>("cannot write " + path_ + ": No such file or directory"));
    EXPECT_EQ(editor.keys(), original_);
    EXPECT_FALSE(editor.can_undo());
    // The failing write does not make the missing folder either.
    EXPECT_FALSE(std::filesystem::exists(folder_.path() / "gone"));
}

// A link planted under the name the editor's save once used is never written through, nor is its
// target given the file's mode; the keys file stays a file.
TEST_F(KeysEditorTest, ALinkPlantedWhereASaveOnceWroteAsideIsNeverWrittenThrough) {
    const std::string victim = (folder_.path() / "victim").string();
    write_text(victim, "secret");
    ASSERT_EQ(::chmod(victim.c_str(), 0600), 0);
    // The keys file's mode differs from the victim's, so any passing of the file's mode to the
    // link's target would show in the victim's mode.
    ASSERT_EQ(::chmod(path_.c_str(), 0644), 0);
    // The link sits at the path with ".partial-" and this process's id appended.
    const std::string planted = path_ + ".partial-" + std::to_string(::getpid());
    std::filesystem::create_symlink(victim, planted);
    KeysEditor editor = this->editor();
    ASSERT_EQ(editor.set_value(0, 0, 1.5f), std::nullopt);
    // The save lands in the keys file itself, which stays a file and not a link.
    EXPECT_EQ(on_disk(), format_keys(editor.keys()));
    EXPECT_FALSE(std::filesystem::is_symlink(path_));
    // The link's target keeps both its bytes and its mode, and the planted link is left where it
    // was.
    EXPECT_EQ(testing::read_file(victim), "secret");
    EXPECT_EQ(mode_of(victim), static_cast<mode_t>(0600));
    EXPECT_TRUE(std::filesystem::is_symlink(planted));
}

// A file its owner made read-only is refused as a folder that cannot be written is, and kept.
TEST_F(KeysEditorTest, AReadOnlyFileIsRefusedInOneLineAndLeftAsItIs) {
    // Read-only for everyone, owner included.
    ASSERT_EQ(::chmod(path_.c_str(), 0444), 0);
    KeysEditor editor = this->editor();
    // Refused with one line; the keys, the bytes, the mode and the undo history all stay as they
    // were.
    EXPECT_EQ(editor.set_value(0, 0, 1.5f),
              std::optional<std::string>("cannot edit " + path_ +
                                         ": it is read-only; make it writable to edit the keys"));
    EXPECT_EQ(editor.keys(), original_);
    EXPECT_EQ(on_disk(), shipped_);
    EXPECT_EQ(mode_of(path_), static_cast<mode_t>(0444));
    EXPECT_FALSE(editor.can_undo());
}

}  // namespace
}  // namespace brelvik::keys_file

namespace brelvik::keys_file {
namespace {

// Tracks added and removed by a maker: held to the scene's shader, one step of undo each, and the
// file goes to version 2 only while it holds more than version 1 can.
TEST_F(KeysEditorTest, ATrackIsAddedForAFreeUniformRemovedAndBroughtBackByUndo) {
    // Five uniforms: ms, glow with an initial value, shine, a vec3 grade, and juliaXunit, which
    // already has a track.
    const std::string shader =
        "uniform float ms;\nuniform float glow = 0.5, shine;\n"
        "uniform vec3 grade;\nuniform float juliaXunit;\n";
    KeysEditor edits(path_, parsed_keys(shipped_), shipped_,
                     TrackRules::of(tavolune::KeysScene::fractals, &shader));
    // Only glow and shine are offered: ms is written by the scene, grade is not a float, and
    // juliaXunit already has a track.
    EXPECT_EQ(free_uniforms(edits.keys(), edits.rules()),
              (std::vector<std::string>{"glow", "shine"}));
    struct Refused {
        const char* uniform;
        const char* line;
    };
    const Refused refused[] = {
        {"ms",
         "the track \"ms\" is for a uniform that the fractals scene writes itself after every "
         "frame"},
        {"grade", "the track \"grade\" is for a uniform of type vec3, and a track drives a float"},
        {"nothing",
         "the track \"nothing\" is for a uniform that tav-fractals.frag does not declare"},
        {"juliaXunit", "\"juliaXunit\" has a track already"},
        {"a\"b", "\"a\"b\" is not a uniform's name"},
    };
    for (const Refused& bad : refused) {
        // Each bad name is refused with its line and leaves the file exactly as shipped.
        EXPECT_EQ(edits.add_track(bad.uniform, 1.0f), std::optional<std::string>(bad.line));
        EXPECT_EQ(on_disk(), shipped_);
    }
    ASSERT_EQ(edits.add_track("shine", 0.25f), std::nullopt);
    // Added as shine and then glow, yet they are found as glow and then shine below.
    ASSERT_EQ(edits.add_track("glow", 0.5f), std::nullopt);
    // The five tracks of the fractals scene plus the two added.
    ASSERT_EQ(edits.keys().tracks.size(), 7u);
    // After the five, by name, as the file reads back.
    EXPECT_EQ(edits.keys().tracks[5].uniform, "glow");
    EXPECT_EQ(edits.keys().tracks[6].uniform, "shine");
    EXPECT_EQ(parsed_keys(on_disk()), edits.keys());
    // Holding tracks past the five moves the file to version 2.
    EXPECT_NE(on_disk().find("\"version\": 2,"), std::string::npos);
    EXPECT_EQ(free_uniforms(edits.keys(), edits.rules()), std::vector<std::string>{});
    // A new track holds a single hold key at time 0 with the value add_track was given.
    EXPECT_EQ(edits.keys().tracks[6].keys,
              (std::vector<tavolune::Key>{{0.0f, 0.25f, Curve::hold}}));

    // None of the scene's five tracks can be removed.
    EXPECT_EQ(edits.remove_track(0),
              std::optional<std::string>(
                  "\"juliaXunit\" is one of the fractals scene's own five tracks"));
    const std::string with_both = on_disk();
    ASSERT_EQ(edits.remove_track(5), std::nullopt);
    // index_of gives tracks.size() for a name with no track.
    EXPECT_EQ(edits.keys().index_of("glow"), edits.keys().tracks.size());
    // Undo brings the removed track back at its index, with the file's bytes as they were before
    // the remove.
    ASSERT_EQ(edits.undo(), std::nullopt);
    EXPECT_EQ(on_disk(), with_both);
    EXPECT_EQ(edits.keys().tracks[5].uniform, "glow");
    // Both gone again: the file is version 1 as shipped, byte for byte.
    ASSERT_EQ(edits.remove_track(6), std::nullopt);
    ASSERT_EQ(edits.remove_track(5), std::nullopt);
    // With no tracks past the five, the file goes back to version 1 and to the shipped bytes
    // exactly.
    EXPECT_EQ(on_disk(), shipped_);
}

// The balls' file, which the editor makes where none stood.
TEST_F(KeysEditorTest, TheBallsFileIsMadeByItsFirstTrackAndGoneAgainByUndo) {
    const std::string balls_path = (folder_.path() / "tav-balls.keys").string();
    const std::string shader =
        "uniform float blendunit;\nuniform vec3 light;\nuniform float glow;\n";
    // Empty keys and no text: no file stands at balls_path.
    KeysEditor edits(balls_path, tavolune::SceneKeys{}, std::nullopt,
                     TrackRules::of(tavolune::KeysScene::balls, &shader));
    // Only glow is offered: light is a vec3, and blendunit is not offered.
    EXPECT_EQ(free_uniforms(edits.keys(), edits.rules()), std::vector<std::string>{"glow"});
    ASSERT_EQ(edits.add_track("glow", 2.0f), std::nullopt);
    // The first track makes the file, in version 2, with the value written as 2.0.
    EXPECT_EQ(testing::read_file(balls_path),
              "{\n  \"version\": 2,\n  \"tracks\": {\n    \"glow\": {\n      \"input\": \"time\",\n"
              "      \"keys\": [\n        {\"time\": 0, \"value\": 2.0, \"curve\": \"hold\"}\n"
              "      ]\n    }\n  }\n}\n");
    // Parsed with the balls rules, the file gives back the editor's keys.
    const ParsedKeys back = parse_keys(testing::read_file(balls_path), edits.rules());
    ASSERT_TRUE(std::holds_alternative<tavolune::SceneKeys>(back));
    EXPECT_EQ(std::get<tavolune::SceneKeys>(back), edits.keys());
    ASSERT_EQ(edits.remove_track(0), std::nullopt);
    // Removing the only track leaves the file in place, with an empty tracks object.
    EXPECT_EQ(testing::read_file(balls_path), "{\n  \"version\": 2,\n  \"tracks\": {}\n}\n");
    ASSERT_EQ(edits.undo(), std::nullopt);
    // The first undo brings the track back; the second undoes the add that made the file, so the
    // file is gone.
    ASSERT_EQ(edits.undo(), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(balls_path));
}

}  // namespace
}  // namespace brelvik::keys_file
