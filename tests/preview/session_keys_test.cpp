// The session's edits of many keys at once: a drag of the chosen keys, a paste, a cut, Delete and
// the keyboard's moves are each one step of undo, written whole, and the overlay is asked to show
// each outcome at once, a refusal too; the balls' keys are edited while the playhead is in them.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "keys_file/keys_file.hpp"
#include "preview/preview_session.hpp"
#include "support/demo_harness.hpp"
#include "support/gl_context.hpp"

namespace brelvik::preview {
namespace {

using Clock = PreviewSession::Clock;

class SessionKeysTest : public testing::GlTest {
protected:
    void SetUp() override {
        testing::GlTest::SetUp();
        testing::use_prepared_drawing();
    }

    std::vector<float> times(const PreviewSession& session, std::size_t track) const {
        std::vector<float> made;
        for (const tavolune::Key& key : session.keys_view().keys.tracks[track].keys)
            made.push_back(key.time);
        return made;
    }
    tavolune::FractalsKeys on_disk() const {
        return std::get<tavolune::FractalsKeys>(
            keys_file::parse_keys(testing::read_file(directory_.shader("tav-fractals.keys"))));
    }

    testing::ScratchDirectory directory_;
    const tavolune::ShaderFolder folder_{directory_.path() / "src/tavolune/shaders"};
    std::ostringstream out_;
    std::ostringstream errors_;
};

TEST_F(SessionKeysTest, EachEditOfManyKeysIsOneStepOfUndoWrittenWhole) {
    PreviewSession session(folder_, {.at_ms = 20000.0}, out_, errors_);
    session.update(Clock::now());
    const tavolune::FractalsKeys original = session.keys_view().keys;
    const std::vector<float> track0 = times(session, 0);
    const std::vector<float> track1 = times(session, 1);
    ASSERT_GE(track0.size(), 3u);
    ASSERT_GE(track1.size(), 3u);
    const std::vector<KeyPlace> chosen{{0, 1}, {1, 1}};

    // A drag of two chosen keys: each step from where the drag took them, one step of undo.
    session.apply(KeysEdit{SelectKeys{chosen, KeyPlace{0, 1}}});
    EXPECT_TRUE(session.take_redraw()) << "keys newly chosen show at once";
    EXPECT_FALSE(session.take_redraw()) << "asked once";
    for (const float delta : {10.0f, 40.0f, 25.0f})
        session.apply(KeysEdit{MoveSelection{delta, 0.125f}});
    session.apply(KeysEdit{EndDrag{}});
    EXPECT_EQ(times(session, 0)[1], track0[1] + 25.0f);
    EXPECT_EQ(times(session, 1)[1], track1[1] + 25.0f);
    EXPECT_EQ(session.keys_view().keys.tracks[0].keys[1].value,
              original.tracks[0].keys[1].value + 0.125f);
    EXPECT_EQ(on_disk(), session.keys_view().keys);
    EXPECT_EQ(std::vector<KeyPlace>(session.keys_view().selection.begin(),
                                    session.keys_view().selection.end()),
              chosen);
    session.apply(PreviewCommand::undo);
    EXPECT_EQ(session.keys_view().keys, original) << "the whole drag is one step";

    // A time typed for the chosen key: a step of its own, the key's value kept.
    session.apply(KeysEdit{SetKeyTime{{0, 1}, track0[1] + 7.0f}});
    EXPECT_EQ(times(session, 0)[1], track0[1] + 7.0f);
    EXPECT_EQ(session.keys_view().keys.tracks[0].keys[1].value, original.tracks[0].keys[1].value);
    session.apply(PreviewCommand::undo);
    EXPECT_EQ(session.keys_view().keys, original);

    // The keyboard: a frame later, one step each.
    session.apply(KeysEdit{SelectKeys{chosen, KeyPlace{0, 1}}});
    session.apply(PreviewCommand::keys_on);
    session.apply(PreviewCommand::keys_on);
    EXPECT_FLOAT_EQ(times(session, 0)[1], track0[1] + 2000.0f / 60.0f);
    session.apply(PreviewCommand::undo);
    EXPECT_FLOAT_EQ(times(session, 0)[1], track0[1] + 1000.0f / 60.0f);
    session.apply(PreviewCommand::undo);
    EXPECT_EQ(session.keys_view().keys, original);

    // Copy, then paste at the time shown (8 s into the fractals) onto the track last pressed.
    session.apply(PreviewCommand::copy_keys);
    session.apply(KeysEdit{ChooseTrack{0}});
    session.apply(PreviewCommand::paste_keys);
    // The earliest key copied lands at the time shown, the other as far from it as it was.
    const float earliest = std::min(track0[1], track1[1]);
    const std::vector<float> pasted0 = times(session, 0);
    const std::vector<float> pasted1 = times(session, 1);
    EXPECT_NE(std::find(pasted0.begin(), pasted0.end(), 8000.0f + track0[1] - earliest),
              pasted0.end());
    EXPECT_NE(std::find(pasted1.begin(), pasted1.end(), 8000.0f + track1[1] - earliest),
              pasted1.end());
    EXPECT_GT(pasted0.size() + pasted1.size(), track0.size() + track1.size());
    EXPECT_EQ(session.keys_view().selection.size(), 2u) << "the pasted keys are chosen";
    EXPECT_EQ(on_disk(), session.keys_view().keys);
    session.apply(PreviewCommand::undo);
    EXPECT_EQ(session.keys_view().keys, original) << "the paste is one step";

    // Cut takes them and keeps them for a paste; Delete takes the chosen keys too.
    session.apply(KeysEdit{SelectKeys{chosen, KeyPlace{0, 1}}});
    session.apply(PreviewCommand::cut_keys);
    EXPECT_EQ(times(session, 0).size(), track0.size() - 1);
    EXPECT_EQ(times(session, 1).size(), track1.size() - 1);
    EXPECT_TRUE(session.keys_view().selection.empty());
    session.apply(PreviewCommand::undo);
    EXPECT_EQ(session.keys_view().keys, original) << "the cut is one step";
    session.apply(KeysEdit{SelectKeys{chosen, KeyPlace{0, 1}}});
    session.apply(PreviewCommand::delete_key);
    EXPECT_EQ(times(session, 0).size(), track0.size() - 1);
    session.apply(PreviewCommand::undo);
    EXPECT_EQ(session.keys_view().keys, original) << "Delete of many is one step";
    EXPECT_EQ(errors_.str(), "");
}

TEST_F(SessionKeysTest, ARefusalAsksForARedrawAtOnceAndTheLoopIsDraggedToWhereItIsGiven) {
    PreviewSession session(folder_, {.at_ms = 20000.0}, out_, errors_);
    session.update(Clock::now());
    session.take_redraw();
    const auto refused = [&](const PreviewInput& input, const std::string& line) {
        SCOPED_TRACE(line);
        session.apply(input);
        EXPECT_EQ(session.keys_view().refusal, line);
        EXPECT_TRUE(session.take_redraw()) << "the refusal shows without waiting for the pointer";
        // Nothing new to draw: only the redraw request brings the refusal to the screen.
        EXPECT_FALSE(session.update(Clock::now()));
    };
    const std::size_t keys = session.keys_view().keys.tracks[2].keys.size();
    ASSERT_EQ(keys, 1u);
    session.apply(KeysEdit{SelectKey{KeyPlace{2, 0}}});
    refused(PreviewCommand::delete_key, "\"phoenixXunit\" keeps at least one key");
    refused(PreviewCommand::keys_beat_on, "no beat to move by: the keys file gives no BPM");
    refused(PreviewCommand::paste_keys, "nothing was copied: Ctrl+C copies the keys chosen");
    session.apply(PreviewCommand::copy_keys);
    session.apply(KeysEdit{ChooseTrack{4}});
    session.apply(PreviewCommand::paste_keys);
    EXPECT_EQ(session.keys_view().refusal,
              "\"mixunit\" runs on the cycle h, the keys copied from \"phoenixXunit\" on the scene "
              "time");
    EXPECT_TRUE(session.take_redraw());

    session.apply(LoopTo{13000.0, 15500.0});
    EXPECT_TRUE(session.take_redraw());
    ASSERT_TRUE(session.keys_view().loop);
    EXPECT_EQ(*session.keys_view().loop, (LoopRegion{13000.0, 15500.0}));
    session.apply(LoopTo{16000.0, 14000.0});
    EXPECT_EQ(*session.keys_view().loop, (LoopRegion{14000.0, 16000.0})) << "its ends in order";
}

// The keys file's beat is what the overlay draws its grid by and what a beat's move goes by.
TEST_F(SessionKeysTest, TheKeysFilesBeatReachesTheOverlayAndMovesTheKeysByABeat) {
    const auto keys_path = directory_.shader("tav-fractals.keys");
    std::string text = testing::read_file(keys_path);
    const std::string version = "\"version\": 1,";
    ASSERT_NE(text.find(version), std::string::npos);
    text.replace(text.find(version), version.size(),
                 "\"version\": 2, \"beat\": {\"bpm\": 240, \"offset_ms\": 0, "
                 "\"beats_per_bar\": 4},");
    testing::write_file(keys_path, text);
    PreviewSession session(folder_, {.at_ms = 20000.0}, out_, errors_);
    session.update(Clock::now());
    ASSERT_TRUE(session.keys_view().beat) << errors_.str();
    EXPECT_EQ(*session.keys_view().beat, (keys_file::BeatGrid{240.0f, 0.0f, 4}));
    const float before = session.keys_view().keys.tracks[0].keys[1].time;
    session.apply(KeysEdit{SelectKeys{{KeyPlace{0, 1}}, KeyPlace{0, 1}}});
    session.apply(PreviewCommand::keys_beat_on);
    EXPECT_EQ(session.keys_view().refusal, "");
    EXPECT_EQ(session.keys_view().keys.tracks[0].keys[1].time, before + 250.0f);
}

// The overlay edits the keys of the scene under the playhead: before 12 s the balls', written to
// their own file, their times the demo's; undo there is the balls' own.
TEST_F(SessionKeysTest, TheBallsKeysAreEditedWhileThePlayheadIsInTheBalls) {
    const auto balls_shader = directory_.shader("tav-balls.frag");
    std::string text = testing::read_file(balls_shader);
    const std::string anchor = "uniform float blendunit = 1.0;\n";
    ASSERT_NE(text.find(anchor), std::string::npos);
    text.insert(text.find(anchor) + anchor.size(), "uniform float glow = 0.5;\n");
    testing::write_file(balls_shader, text);
    const std::string fractals_bytes = testing::read_file(directory_.shader("tav-fractals.keys"));
    const auto balls_on_disk = [&] {
        return std::get<tavolune::SceneKeys>(
            keys_file::parse_keys(testing::read_file(directory_.shader("tav-balls.keys")),
                                  keys_file::TrackRules::of(tavolune::KeysScene::balls, &text)));
    };

    PreviewSession session(folder_, {.at_ms = 5000.0}, out_, errors_);
    session.update(Clock::now());
    {
        const KeysView view = session.keys_view();
        EXPECT_EQ(view.part_start_ms, 0.0f);
        EXPECT_EQ(view.part_ms, 12000.0f);
        EXPECT_TRUE(view.keys.tracks.empty()) << "the shipped balls' keys";
        EXPECT_EQ(view.own_tracks, 0u);
        EXPECT_NE(std::find(view.free_uniforms.begin(), view.free_uniforms.end(), "glow"),
                  view.free_uniforms.end());
    }
    session.apply(KeysEdit{AddTrack{"glow"}});
    ASSERT_EQ(session.keys_view().keys.tracks.size(), 1u) << session.keys_view().refusal;
    EXPECT_EQ(session.keys_view().keys.tracks[0].uniform, "glow");
    EXPECT_FLOAT_EQ(session.keys_view().keys.tracks[0].keys[0].value, 0.5f)
        << "the value the program gives it";
    session.apply(KeysEdit{AddKey{0, 3000.0f}});
    const tavolune::SceneKeys added = session.keys_view().keys;
    ASSERT_EQ(times(session, 0), (std::vector<float>{0.0f, 3000.0f}));
    EXPECT_EQ(balls_on_disk(), added);

    // A drag of the key: one step of undo, written whole.
    session.apply(KeysEdit{SelectKeys{{{0, 1}}, KeyPlace{0, 1}}});
    for (const float delta : {100.0f, 400.0f, 250.0f})
        session.apply(KeysEdit{MoveSelection{delta, 0.25f}});
    session.apply(KeysEdit{EndDrag{}});
    EXPECT_EQ(times(session, 0), (std::vector<float>{0.0f, 3250.0f}));
    EXPECT_FLOAT_EQ(session.keys_view().keys.tracks[0].keys[1].value, 0.75f);
    EXPECT_EQ(balls_on_disk(), session.keys_view().keys);
    session.apply(PreviewCommand::undo);
    EXPECT_EQ(session.keys_view().keys, added);
    EXPECT_EQ(balls_on_disk(), added);
    // The overlay's drag of one key: its moves are one step too.
    session.apply(KeysEdit{MoveKey{{0, 1}, 3400.0f, 0.9f}});
    session.apply(KeysEdit{MoveKey{{0, 1}, 3600.0f, 1.0f}});
    session.apply(KeysEdit{EndDrag{}});
    EXPECT_EQ(times(session, 0), (std::vector<float>{0.0f, 3600.0f}));
    EXPECT_EQ(balls_on_disk(), session.keys_view().keys);
    session.apply(PreviewCommand::undo);
    EXPECT_EQ(balls_on_disk(), added);

    // A paste at the playhead: the balls' scene time is the demo's.
    session.apply(KeysEdit{SelectKeys{{{0, 1}}, KeyPlace{0, 1}}});
    session.apply(PreviewCommand::copy_keys);
    session.apply(SeekTo{7000.0});
    session.apply(PreviewCommand::paste_keys);
    EXPECT_EQ(times(session, 0), (std::vector<float>{0.0f, 3000.0f, 7000.0f}));
    session.apply(PreviewCommand::undo);
    EXPECT_EQ(testing::read_file(directory_.shader("tav-fractals.keys")), fractals_bytes)
        << "the fractals' file is not touched";

    // In the fractals the overlay shows theirs, on their part; their undo has nothing of the balls.
    session.apply(KeysEdit{SelectKeys{{{0, 1}}, KeyPlace{0, 1}}});
    session.apply(SeekTo{20000.0});
    session.update(Clock::now());
    EXPECT_EQ(session.keys_view().part_start_ms, 12000.0f);
    EXPECT_EQ(session.keys_view().keys.tracks.size(), 5u);
    EXPECT_TRUE(session.keys_view().selection.empty()) << "the balls' choice is let go";
    EXPECT_FALSE(session.keys_view().can_undo);
    session.apply(PreviewCommand::undo);
    EXPECT_EQ(session.keys_view().refusal, "nothing to undo");
    EXPECT_EQ(balls_on_disk(), added);
    EXPECT_EQ(testing::read_file(directory_.shader("tav-fractals.keys")), fractals_bytes);
    session.apply(SeekTo{1000.0});
    session.update(Clock::now());
    EXPECT_TRUE(session.keys_view().can_undo);
    session.apply(PreviewCommand::undo);
    session.apply(PreviewCommand::undo);
    EXPECT_TRUE(session.keys_view().keys.tracks.empty()) << "undo takes the track away again";
    EXPECT_TRUE(balls_on_disk().tracks.empty());
    EXPECT_EQ(errors_.str(), "brelvik-preview: nothing to undo\n");
}

}  // namespace
}  // namespace brelvik::preview
