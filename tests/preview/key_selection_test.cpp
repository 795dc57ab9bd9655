// The overlay's edits of many keys as tables: moves that stop short of the keys that stay, copies
// pasted at a time onto tracks of the same input, removals that leave each track a key.
#include "preview/key_selection.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brelvik::preview {
namespace {

using tavolune::Curve;
using tavolune::FractalsKeys;
using tavolune::Key;
using tavolune::TrackInput;

// Five tracks: 0 and 1 on the scene time, 4 on the cycle, as the fractals' keys are.
FractalsKeys sample_keys() {
    // Starts from the built-in keys for the tracks' names and count, then replaces the keys of
    // tracks 0, 1, 2 and 4. Track 3 keeps its built-in keys.
    FractalsKeys keys = FractalsKeys::built_in();
    // The four keys at 0, 1000, 2000 and 5000 give the move cases their limits: key 1 lies between
    // 0 and 2000, and key 3 has no key after it.
    keys.tracks[0].keys = {{0, 1, Curve::linear},
                           {1000, 2, Curve::ease},
                           {2000, 3, Curve::hold},
                           {5000, 4, Curve::hold}};
    keys.tracks[1].keys = {{0, 0, Curve::hold}, {3000, 5, Curve::hold}};
    keys.tracks[2].keys = {{0, 0, Curve::hold}};
    // Track 4 is the one track on the cycle, so it is where the paste cases refuse or accept a
    // clip by its input.
    keys.tracks[4].input = TrackInput::cycle;
    keys.tracks[4].keys = {{-500, 1, Curve::ease}, {2500, 0, Curve::hold}};
    return keys;
}

// The key times of one track in order, so that a whole track's result compares as one vector.
std::vector<float> times(const FractalsKeys& keys, std::size_t track) {
    std::vector<float> made;
    for (const Key& key : keys.tracks[track].keys) made.push_back(key.time);
    return made;
}

// The cases' numbers: key 1 at 1000 moved by 5000 stops at 1999, one millisecond short of key 2 at
// 2000. Keys 1 and 2 moved by -2000 are held back by key 0 at 0, so key 1 reaches 1 and key 2
// moves by the same -999 to 1001. Key (0, 2) moved by 4000 can only move 2999 before 5000, and key
// (1, 1) moves that much too, to 5999, though nothing lies after it.
TEST(KeySelection, AMoveShiftsTheChosenKeysAndStopsAMillisecondShortOfAKeyThatStays) {
    const struct {
        const char* what;
        KeySelection selection;
        float delta;
        std::vector<float> track0;
        // The times expected on tracks 0 and 1 after the move; track 1 keeps its two keys in every
        // case that does not choose it.
        std::vector<float> track1;
    } cases[] = {
        {"one key, within its neighbours", {{0, 1}}, 250.0f, {0, 1250, 2000, 5000}, {0, 3000}},
        {"one key, stopped before its neighbour",
         {{0, 1}},
         5000.0f,
         {0, 1999, 2000, 5000},
         {0, 3000}},
        {"one key, stopped after the one before",
         {{0, 1}},
         -5000.0f,
         {0, 1, 2000, 5000},
         {0, 3000}},
        {"two neighbours move as one, the first stopped",
         {{0, 1}, {0, 2}},
         -2000.0f,
         {0, 1, 1001, 5000},
         {0, 3000}},
        {"two tracks, the tighter one stops both",
         {{0, 2}, {1, 1}},
         4000.0f,
         {0, 1000, 4999, 5000},
         {0, 3000 + 2999}},
        {"the last key has no limit after it",
         {{0, 3}},
         10000.0f,
         {0, 1000, 2000, 15000},
         {0, 3000}},
        {"every key of a track moves whole",
         {{1, 0}, {1, 1}},
         -700.0f,
         {0, 1000, 2000, 5000},
         {-700, 2300}},
        {"a place twice and one that does not exist count once",
         {{0, 1}, {0, 1}, {0, 9}},
         100.0f,
         {0, 1100, 2000, 5000},
         {0, 3000}},
    };
    // Every case starts from the same keys: moved returns its edit in the result and leaves its
    // argument alone.
    const FractalsKeys keys = sample_keys();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // 0.5 is the value delta; the time delta comes from the case.
        const SelectionResult result = moved(keys, c.selection, c.delta, 0.5f);
        const auto* edit = std::get_if<SelectionEdit>(&result);
        ASSERT_NE(edit, nullptr) << std::get<std::string>(result);
        EXPECT_EQ(times(edit->keys, 0), c.track0);
        EXPECT_EQ(times(edit->keys, 1), c.track1);
        // Every valid chosen key's value rises by the full 0.5 even where its time was stopped
        // short, so the two parts of a move are limited separately.
        for (const KeyPlace& place : edit->selection) {
            EXPECT_EQ(edit->keys.tracks[place.track].keys[place.index].value,
                      keys.tracks[place.track].keys[place.index].value + 0.5f);
        }
        // The returned selection is the given one passed through valid_selection. The case "a
        // place twice..." shows that this drops both the duplicate and the place (0, 9), which is
        // beyond track 0's four keys.
        EXPECT_EQ(edit->selection, valid_selection(keys, c.selection));
    }
    // An empty selection is refused with a message rather than returning the keys unchanged.
    EXPECT_EQ(std::get<std::string>(moved(keys, {}, 10.0f, 0.0f)), "no key is chosen");
}

TEST(KeySelection, APasteLandsAtTheTimeOntoTracksOfTheSameInputAndReplacesKeysAtItsTimes) {
    const FractalsKeys keys = sample_keys();
    // Keys 1 and 2 of track 0 (at 1000 and 2000) and key 1 of track 1 (3000): from 1000 on.
    const KeyClip clip = copied(keys, {{1, 1}, {0, 2}, {0, 1}});
    ASSERT_EQ(clip.tracks.size(), 2u);
    EXPECT_EQ(clip.tracks[0].keys.front().time, 0.0f);
    EXPECT_EQ(clip.tracks[0].keys.back().time, 1000.0f);
    EXPECT_EQ(clip.tracks[1].keys.front().time, 2000.0f);

    // onto is the track that the clip's first track lands on, and scene_ms is where the clip's 0
    // lands. For "one track down", track 1 gains 500 and 1500 and track 2 gains 2500. At 0 on
    // track 1, the pasted keys at 0 replace the keys already there, so the existing key counts do
    // not grow by them.
    const struct {
        const char* what;
        std::size_t onto;
        float scene_ms;
        std::vector<float> track0;
        std::vector<float> track1;
        std::vector<float> track2;
        // Each paste chooses exactly the keys it pasted, three here, whatever they replaced.
        std::size_t selected;
    } cases[] = {
        {"where it came from: the same keys", 0, 1000.0f, {0, 1000, 2000, 5000}, {0, 3000}, {0}, 3},
        {"later on the same tracks",
         0,
         6000.0f,
         {0, 1000, 2000, 5000, 6000, 7000},
         {0, 3000, 8000},
         {0},
         3},
        {"one track down", 1, 500.0f, {0, 1000, 2000, 5000}, {0, 500, 1500, 3000}, {0, 2500}, 3},
        {"onto a key already at a pasted time",
         1,
         0.0f,
         {0, 1000, 2000, 5000},
         {0, 1000, 3000},
         {0, 2000},
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const SelectionResult result = pasted(keys, clip, c.onto, c.scene_ms);
        const auto* edit = std::get_if<SelectionEdit>(&result);
        ASSERT_NE(edit, nullptr) << std::get<std::string>(result);
        EXPECT_EQ(times(edit->keys, 0), c.track0);
        EXPECT_EQ(times(edit->keys, 1), c.track1);
        EXPECT_EQ(times(edit->keys, 2), c.track2);
        ASSERT_EQ(edit->selection.size(), c.selected);
        for (const KeyPlace& place : edit->selection) {
            const Key& key = edit->keys.tracks[place.track].keys[place.index];
            // A pasted key on the clip's first track lands no earlier than the paste time, and one
            // on its second track no earlier than 2000 ms after it, that track's own start in the
            // clip.
            const float from = place.track == c.onto ? 0.0f : 2000.0f;
            EXPECT_GE(key.time, c.scene_ms + from) << place.track << " " << place.index;
        }
    }
    // The pasted key keeps the copied value and curve over the one it replaced.
    const SelectionResult over = pasted(keys, copied(keys, {{0, 1}}), 1, 3000.0f);
    EXPECT_EQ(std::get<SelectionEdit>(over).keys.tracks[1].keys[1], (Key{3000, 2, Curve::ease}));
    // On the cycle, the paste lands at h of the time: 2500 at the start of a cycle, 0 at 2500.
    const KeyClip cycle_clip = copied(keys, {{4, 0}});
    const SelectionResult on_cycle = pasted(keys, cycle_clip, 4, 2500.0f);
    // The key at -500 that was copied stays where it was, so the track grows from two keys to
    // three.
    EXPECT_EQ(times(std::get<SelectionEdit>(on_cycle).keys, 4),
              (std::vector<float>{-500, 0, 2500}));

    // Each refusal names the tracks by their names in the keys. A clip of two tracks onto track 4
    // would need a sixth track, and a clip is refused on a track whose input differs from that of
    // the track it was copied from.
    const struct {
        const char* what;
        KeyClip clip;
        std::size_t onto;
        std::string refusal;
    } refused[] = {
        {"nothing copied", {}, 0, "nothing was copied"},
        {"below the last track", clip, 4, "the keys of 2 tracks do not fit from \"mixunit\" down"},
        {"keys of the time onto the cycle", copied(keys, {{0, 1}}), 4,
         "\"mixunit\" runs on the cycle h, the keys copied from \"juliaXunit\" on the scene time"},
        {"keys of the cycle onto the time", cycle_clip, 0,
         "\"juliaXunit\" runs on the scene time, the keys copied from \"mixunit\" on the cycle h"},
    };
    // Every refusal is tried at time 0, so only the clip and the target track decide it.
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        const SelectionResult result = pasted(keys, c.clip, c.onto, 0.0f);
        ASSERT_TRUE(std::holds_alternative<std::string>(result));
        EXPECT_EQ(std::get<std::string>(result), c.refusal);
    }
}

// Places given out of order are each removed at their own index. Removing (1, 0), (0, 3) and (0,
// 0) leaves track 0 with 1000 and 2000, not with keys shifted by an earlier removal.
TEST(KeySelection, ARemovalTakesTheChosenKeysAndLeavesEachTrackAKey) {
    const FractalsKeys keys = sample_keys();
    const struct {
        const char* what;
        KeySelection selection;
        std::vector<float> track0;
        std::vector<float> track1;
        // An empty refusal marks a case expected to succeed; the expected times of refused cases
        // are never read.
        std::string refusal;
    } cases[] = {
        {"one key", {{0, 2}}, {0, 1000, 5000}, {0, 3000}, ""},
        {"keys of two tracks, out of order", {{1, 0}, {0, 3}, {0, 0}}, {1000, 2000}, {3000}, ""},
        {"all of a track but one", {{0, 0}, {0, 1}, {0, 2}}, {5000}, {0, 3000}, ""},
        {"every key of a track", {{1, 0}, {1, 1}}, {}, {}, "\"juliaYunit\" keeps at least one key"},
        {"nothing", {}, {}, {}, "no key is chosen"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const SelectionResult result = removed(keys, c.selection);
        // A refusal must come as the message alone, and the whole removal is refused even though
        // the other keys chosen could have gone.
        if (!c.refusal.empty()) {
            ASSERT_TRUE(std::holds_alternative<std::string>(result));
            EXPECT_EQ(std::get<std::string>(result), c.refusal);
            continue;
        }
        const auto* edit = std::get_if<SelectionEdit>(&result);
        ASSERT_NE(edit, nullptr) << std::get<std::string>(result);
        EXPECT_EQ(times(edit->keys, 0), c.track0);
        EXPECT_EQ(times(edit->keys, 1), c.track1);
        // A successful removal leaves no key chosen.
        EXPECT_TRUE(edit->selection.empty());
    }
}

}  // namespace
}  // namespace brelvik::preview
