// The session's edits of many keys at once: a drag of the chosen keys, a paste, a cut, Delete and
// the keyboard's moves are each one step of undo, written whole, and the overlay is asked to show
// each outcome at once, a refusal too.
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

}  // namespace
}  // namespace brelvik::preview
