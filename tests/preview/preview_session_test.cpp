// The preview's session on a real offscreen context: its stills are the capture's, and saves
// rebuild.
#include "preview/preview_session.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <thread>

#include "demo_scenes.hpp"
#include "gl/player_functions.hpp"
#include "keys_file/bad_keys_cases.hpp"
#include "keys_file/keys_file.hpp"
#include "picture_files/png_file.hpp"
#include "preview/input_translator.hpp"
#include "recording/frame_schedule.hpp"
#include "support/demo_harness.hpp"
#include "support/gl_context.hpp"
#include "support/image_compare.hpp"
#include "support/sdl_events.hpp"
#include "timeline.hpp"

namespace brelvik::preview {
namespace {

using namespace std::chrono_literals;
using Clock = PreviewSession::Clock;

constexpr const char* one_colour_fragment = R"(#version 330
out vec4 colour;
void main() { colour = vec4(1.0, 0.5, 0.0, 1.0); }
)";

// Reads the target's RGB bytes into a new vector; the tests compare these vectors whole and byte
// for byte, so any difference in size or in a single byte makes two pictures unequal.
std::vector<std::uint8_t> read_picture(const gl_toolkit::RenderTarget& target) {
    std::vector<std::uint8_t> rgb;
    target.read_rgb(rgb);
    return rgb;
}

// Walks the bytes as RGB triplets and returns false at the first pixel that differs. An empty
// picture also gives false, so a failed read never passes as one colour. Bytes past the last whole
// triplet are not checked: with 7 bytes, i takes only 0 and 3.
bool all_pixels(const std::vector<std::uint8_t>& rgb, std::uint8_t r, std::uint8_t g,
                std::uint8_t b) {
    // The test is i + 2 < size rather than i < size, so rgb[i + 2] never reads past the end.
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
        if (rgb[i] != r || rgb[i + 1] != g || rgb[i + 2] != b) return false;
    }
    return !rgb.empty();
}

// Each test gets a new scratch directory whose shader folder the session under test reads and
// watches. It also gets two string streams that the session writes its report lines and its errors
// into, so a test can read them back and clear them with str("").
class PreviewSessionTest : public testing::GlTest {
protected:
    // gtest runs this before each test body.
    void SetUp() override { testing::use_prepared_drawing(); }

    // The still that the capture program gives for the time, at the preview's picture size.
    std::vector<std::uint8_t> capture_still(
        float at_ms,
        const tavolune::FractalsKeys& keys = tavolune::FractalsKeys::built_in()) const {
        // The target has the session's picture size and the most samples the context offers, so
        // the capture's still can be compared byte for byte with the session's picture.
        gl_toolkit::RenderTarget target(frame_width, frame_height,
                                        gl_toolkit::largest_sample_count());
        // The scenes are built fresh from the folder's current files, apart from the session's own
        // scenes, so a still reflects whatever the test has written to the folder by now.
        DemoScenes scenes = build_demo_scenes(folder_);
        // Replaces the fractals scene's keys; the default argument draws with the built-in keys.
        scenes.fractals.set_keys(keys);
        // Drawn here as the frame one refresh earlier and then the still, apart from draw_still.
        if (const auto before = frame_before_still(at_ms, 60.0))
            draw_timeline_frame(*before, scenes.balls, scenes.fractals);
        // Only the frame drawn last stays in the target, so the earlier frame matters only for the
        // scene state it leaves behind.
        draw_timeline_frame(at_ms, scenes.balls, scenes.fractals);
        return read_picture(target);
    }

    // Updates the session as the window's loop would, until the condition holds or 10 s passed: a
    // loaded machine rebuilds a program slowly.
    static bool updates_until(PreviewSession& session, const std::function<bool()>& condition) {
        // Ten seconds of wall time, counted from the call, caps the wait.
        const auto deadline = Clock::now() + 10s;
        while (Clock::now() < deadline) {
            // The session is given the real time on each pass, as the window's loop would give it.
            session.update(Clock::now());
            if (condition()) return true;
            // The short sleep gives the folder's change notices and the program builds time to
            // arrive without a busy spin.
            std::this_thread::sleep_for(5ms);
        }
        // False only after the whole ten seconds. Most callers ASSERT on the result, and one test
        // expects false to show that nothing happened in that time.
        return false;
    }

    // Writes the text to a hidden file beside the target and renames it over the target, so the
    // watched file changes in one step. For a target such as .../tav-fractals.keys, the aside file
    // is .../.tav-fractals.keys.partial.
    static void save_aside(const std::filesystem::path& path, const std::string& text) {
        const auto aside = path.parent_path() / ("." + path.filename().string() + ".partial");
        testing::write_file(aside, text);
        // The rename stays within one directory, so on POSIX the old file is replaced in one step
        // and is never seen half written.
        std::filesystem::rename(aside, path);
    }

    // Declared before folder_, which is built from its path; members are initialised in
    // declaration order, so swapping the two lines would read an unbuilt directory.
    testing::ScratchDirectory directory_;
    // The shader folder under the scratch directory; the tests write and read its files through
    // directory_.shader(name).
    const tavolune::ShaderFolder folder_{directory_.path() / "src/tavolune/shaders"};
    // Holds the session's report lines, such as the "reloaded …" lines and the paths of saved
    // stills.
    std::ostringstream out_;
    // Holds the session's error lines, each beginning "brelvik-preview: ".
    std::ostringstream errors_;
};

TEST_F(PreviewSessionTest, APausedPictureIsTheCapturesStillAndFrameStepsStayExact) {
    // The still one frame after 20000 ms; the frame steps below are expected to land on exactly
    // 20017 and then back on 20000.
    const auto at_20000 = capture_still(20000.0f);
    const auto at_20017 = capture_still(20017.0f);
    // Setting at_ms starts the session paused at that time, as the title checked below shows.
    PreviewSession session(folder_, {.at_ms = 20000.0}, out_, errors_);
    // The first update always has a picture to draw, so it returns true.
    EXPECT_TRUE(session.update(Clock::now()));
    EXPECT_EQ(read_picture(session.picture()), at_20000);
    // While paused, a later clock gives no new frame, and update returns false.
    EXPECT_FALSE(session.update(Clock::now() + 1s)) << "paused, nothing is drawn again";
    EXPECT_EQ(read_picture(session.picture()), at_20000) << "nor does the picture drift";

    session.apply(PreviewCommand::forward_frame);
    // The clock value passed in does not move a paused session; only the step does.
    EXPECT_TRUE(session.update(Clock::now() + 2s));
    EXPECT_EQ(read_picture(session.picture()), at_20017);
    session.apply(PreviewCommand::back_frame);
    // Stepping back must return exactly to the first still, so any drift from the frame step would
    // show here.
    session.update(Clock::now() + 3s);
    EXPECT_EQ(read_picture(session.picture()), at_20000);
    EXPECT_EQ(session.title(), "Brelvik preview — 20.000 s — fractals — paused");
    EXPECT_EQ(errors_.str(), "");
}

TEST_F(PreviewSessionTest, JumpsToEachScenesFirstFrameShowItAsTheCaptureDoes) {
    // Stills of the fractals scene's first frame at 12000 ms, of the frame after it, and of time
    // 0.
    const auto at_0 = capture_still(0.0f);
    const auto at_12000 = capture_still(12000.0f);
    const auto at_12017 = capture_still(12017.0f);
    // The session starts at 20 s, inside the fractals scene, so the jump to that scene's start has
    // already drawn later frames before it.
    PreviewSession session(folder_, {.at_ms = 20000.0}, out_, errors_);
    session.update(Clock::now());
    // The first frame of a scene shows its program's own initial parameters, whatever the scene
    // wrote before the jump.
    session.apply(PreviewCommand::to_fractals);
    session.update(Clock::now());
    // Equality with the capture's 12000 ms still shows that the jump replays the scene's start
    // rather than carrying over state from 20 s.
    EXPECT_EQ(read_picture(session.picture()), at_12000);
    session.apply(PreviewCommand::forward_frame);
    session.update(Clock::now());
    EXPECT_EQ(read_picture(session.picture()), at_12017);
    // to_start goes to 0 ms, in the balls scene, a scene change as well as a jump.
    session.apply(PreviewCommand::to_start);
    session.update(Clock::now());
    EXPECT_EQ(read_picture(session.picture()), at_0);
    // forward_second moves one second on from the time reached, here 0 to 1000 ms.
    session.apply(PreviewCommand::forward_second);
    session.update(Clock::now());
    EXPECT_EQ(read_picture(session.picture()), capture_still(1000.0f));
}

TEST_F(PreviewSessionTest, ASaveRebuildsAFailureKeepsTheLastGoodProgramAndTheOriginalComesBack) {
    // The capture's still at 20 s with the shipped shaders; the picture must return to exactly
    // this still after the good text is written back.
    const auto original = capture_still(20000.0f);
    PreviewSession session(folder_, {.at_ms = 20000.0}, out_, errors_);
    session.update(Clock::now());
    const auto fractals = directory_.shader("tav-fractals.frag");
    // Kept so the shader's shipped text can be written back at the end.
    const std::string original_text = testing::read_file(fractals);

    save_aside(fractals, one_colour_fragment);
    // The line comes once the new picture, whose draw it times, has been drawn.
    ASSERT_TRUE(updates_until(session, [&] { return !out_.str().empty(); })) << errors_.str();
    // One successful rebuild, one count.
    EXPECT_EQ(session.reloads().count(), 1u);
    // The one-colour shader draws orange everywhere; the tests expect 255, 128, 0 when it is read
    // back.
    EXPECT_TRUE(all_pixels(read_picture(session.picture()), 255, 128, 0));
    // The report line gives the build time in whole milliseconds and the time to draw the first
    // frame, which may be in ms or s.
    EXPECT_TRUE(std::regex_match(
        out_.str(),
        std::regex("reloaded tav-fractals\\.frag: built in [0-9]+ ms, first frame [0-9.]+ m?s\n")))
        << out_.str();

    testing::write_file(fractals, "#version 330\nvoid main() { broken\n");
    ASSERT_TRUE(updates_until(session, [&] { return !errors_.str().empty(); }));
    EXPECT_TRUE(errors_.str().starts_with("brelvik-preview: cannot build the program of " +
                                          folder_.path_of("tav-fractals.frag") + ": \"0:2("))
        << errors_.str();
    EXPECT_NE(errors_.str().find("syntax error"), std::string::npos) << errors_.str();
    EXPECT_NE(session.title().find("— tav-fractals.frag does not build"), std::string::npos)
        << session.title();
    // Moving the time a second on redraws, so the orange shows the last good program still
    // drawing, not a stale picture.
    session.apply(PreviewCommand::forward_second);
    session.update(Clock::now());
    EXPECT_TRUE(all_pixels(read_picture(session.picture()), 255, 128, 0))
        << "the last good program keeps drawing";

    // A removed file and one that is not UTF-8 are reported the same way, naming the file.
    for (const bool removed : {true, false}) {
        if (removed) {
            std::filesystem::remove(fractals);
        } else {
            testing::write_file(fractals, "#version 330\n// caf\xe9\n");
        }
        // Cleared so that each pass waits for its own report rather than the one before it.
        errors_.str("");
        ASSERT_TRUE(updates_until(session, [&] { return !errors_.str().empty(); }));
        EXPECT_TRUE(errors_.str().starts_with("brelvik-preview: "));
        EXPECT_NE(errors_.str().find("tav-fractals.frag"), std::string::npos) << errors_.str();
        EXPECT_NE(session.title().find("— tav-fractals.frag does not build"), std::string::npos);
    }
    // Neither a failed build, a removed file nor a refused text counts as a reload.
    EXPECT_EQ(session.reloads().count(), 1u);

    // Undoes the forward_second above so the time is 20 s again, where the capture's still was
    // taken.
    session.apply(PreviewCommand::back_second);
    testing::write_file(fractals, original_text);
    // Writing back the shipped text is the second successful rebuild.
    ASSERT_TRUE(updates_until(session, [&] { return session.reloads().count() == 2; }))
        << errors_.str();
    EXPECT_EQ(read_picture(session.picture()), original);
    // The title loses the "does not build" part once the file builds again.
    EXPECT_EQ(session.title(), "Brelvik preview — 20.000 s — fractals — paused");
}

TEST_F(PreviewSessionTest, AKeysSaveShowsAtTheNextFrameAndABadOneKeepsTheLastGoodKeys) {
    const auto keys_path = directory_.shader("tav-fractals.keys");
    const std::string original_text = testing::read_file(keys_path);
    std::string edited_text = original_text;
    // The key at 6000 ms in the shipped keys file; the test needs it present so the replacement
    // below actually changes the text.
    const std::string old_key = R"({"time": 6000, "value": -2.0, "curve": "ease"})";
    ASSERT_NE(edited_text.find(old_key), std::string::npos);
    edited_text.replace(edited_text.find(old_key), old_key.size(),
                        R"({"time": 6000, "value": 0.4, "curve": "smoothstep"})");
    // parse_keys gives a variant that holds FractalsKeys when the text is accepted; the test
    // asserts that before using std::get.
    const auto edited_keys = keys_file::parse_keys(edited_text);
    ASSERT_TRUE(std::holds_alternative<tavolune::FractalsKeys>(edited_keys));
    const auto original = capture_still(20000.0f);
    const auto edited = capture_still(20000.0f, std::get<tavolune::FractalsKeys>(edited_keys));
    // Without a visible difference at 20 s, taking the edited keys could not be told apart from
    // ignoring them.
    ASSERT_NE(original, edited);

    PreviewSession session(folder_, {.at_ms = 20000.0}, out_, errors_);
    session.update(Clock::now());
    EXPECT_EQ(read_picture(session.picture()), original);
    // The save as an editor makes it, then the very next frame.
    save_aside(keys_path, edited_text);
    // No waiting loop here: the keys save is taken within the very next update, and that update
    // draws.
    EXPECT_TRUE(session.update(Clock::now()));
    EXPECT_EQ(read_picture(session.picture()), edited);
    EXPECT_EQ(session.reloads().keys_count(), 1u);
    EXPECT_EQ(out_.str(), "reloaded tav-fractals.keys\n");
    // Keys are taken without rebuilding any program, so count() stays 0 while keys_count() rises.
    EXPECT_EQ(session.reloads().count(), 0u) << "no program is rebuilt for keys";

    // A bad save names the file, the line and the reason, and the last good keys keep drawing:
    // a number too large for a double and times one float apart among them, which once ended the
    // preview or were taken.
    for (const char* bad_name : {"out_of_order", "too_large_for_a_double", "four_hundred_digits",
                                 "one_float_apart", "cr_line_ends"}) {
        // Labels any failure in this pass with the case name.
        SCOPED_TRACE(bad_name);
        // The case gives the line number and reason that the session is expected to report for its
        // text.
        const testing::BadKeysCase& bad = testing::bad_keys_case(bad_name);
        errors_.str("");
        // The bad text is derived from the shipped text by that case's change.
        save_aside(keys_path, testing::bad_keys_text(original_text, bad));
        session.update(Clock::now());
        // The error line has the form path:line: reason, then "(the last good keys stay)", ending
        // in a newline.
        EXPECT_EQ(errors_.str(), "brelvik-preview: " + folder_.path_of("tav-fractals.keys") + ":" +
                                     std::to_string(bad.line) + ": " + bad.reason +
                                     " (the last good keys stay)\n");
        // The window's panel says the same, with the line and its neighbours.
        ASSERT_EQ(session.panels_view().errors.size(), 1u);
        const ErrorPanelText& refused = session.panels_view().errors[0];
        EXPECT_EQ(refused.heading(),
                  "tav-fractals.keys is refused - line " + std::to_string(bad.line));
        EXPECT_EQ(refused.message,
                  (std::vector<std::string>{bad.reason + " (the last good keys stay)"}));
        // A case with a nonempty line_end, such as the carriage-return one, skips this check.
        // Otherwise the panel shows three source lines, the faulty one in the middle with its own
        // number and marked at fault.
        if (bad.line_end.empty()) {
            ASSERT_EQ(refused.source.size(), 3u);
            EXPECT_EQ(refused.source[1].number, bad.line);
            EXPECT_TRUE(refused.source[1].at_fault);
        }
        // A second forward and a second back return to 20 s and redraw, so the equality below
        // shows the edited keys still driving the picture, not an untouched buffer.
        session.apply(PreviewCommand::forward_second);
        session.update(Clock::now());
        session.apply(PreviewCommand::back_second);
        session.update(Clock::now());
        EXPECT_EQ(read_picture(session.picture()), edited);
        // Refused saves never add to the keys count.
        EXPECT_EQ(session.reloads().keys_count(), 1u);
    }

    testing::write_file(keys_path, original_text);
    // The good text is taken again, the second accepted keys save.
    ASSERT_TRUE(updates_until(session, [&] { return session.reloads().keys_count() == 2; }));
    EXPECT_EQ(read_picture(session.picture()), original);
    // An accepted save clears the refusal panel.
    EXPECT_TRUE(session.panels_view().errors.empty()) << "the panel goes with the good save";
}

// The balls' own keys, live: a save of tav-balls.keys drives a maker's uniform at the next frame, a
// track the shader does not declare is refused with its line, and a save of the shader that
// declares it takes the same keys.
TEST_F(PreviewSessionTest, TheBallsKeysDriveAMakersUniformLiveAndFollowTheirShader) {
    const auto shader_path = directory_.shader("tav-balls.frag");
    const auto keys_path = directory_.shader("tav-balls.keys");
    std::string shader = testing::read_file(shader_path);
    // The shader's last line; the test multiplies its colour by a new uniform.
    const std::string end = "    colour = vec4(result, 1.0);\n}";
    ASSERT_NE(shader.find(end), std::string::npos);
    shader.replace(shader.find(end), end.size(), "    colour = vec4(result * glow, 1.0);\n}");
    const std::string height = "uniform float height;\n";
    // glow is declared with 1.0 as its initial value, so without keys the picture is unchanged.
    shader.replace(shader.find(height), height.size(), height + "uniform float glow = 1.0;\n");
    // Written before the session exists, so the session builds this text at start and no reload is
    // involved.
    testing::write_file(shader_path, shader);
    // One track, driven by time, with a single key at 0 ms, so the uniform holds that value at
    // every time.
    const auto track = [](const std::string& name, const char* value) {
        return "    \"" + name +
               "\": {\"input\": \"time\", \"keys\": [{\"time\": 0, \"value\": " + value + "}]}";
    };
    const auto keys_text = [](const std::string& tracks) {
        return "{\n  \"version\": 2,\n  \"tracks\": {\n" + tracks + "\n  }\n}\n";
    };

    // 5 s lies in the balls scene, which the title rows elsewhere place before the fractals start
    // at 12 s.
    PreviewSession session(folder_, {.at_ms = 5000.0}, out_, errors_);
    session.update(Clock::now());
    const auto plain = read_picture(session.picture());
    // The sum of all bytes serves as a measure of how bright the picture is.
    const auto sum = [](const std::vector<std::uint8_t>& rgb) {
        double total = 0.0;
        for (const std::uint8_t value : rgb) total += value;
        return total;
    };
    save_aside(keys_path, keys_text(track("glow", "0.25")));
    ASSERT_TRUE(
        updates_until(session, [&] { return session.reloads().balls_keys().tracks.size() == 1; }));
    session.update(Clock::now());
    const auto dimmed = read_picture(session.picture());
    // A glow of 0.25 scales each colour by a quarter; the bound of 0.3 of the plain sum leaves
    // room for rounding.
    EXPECT_LT(sum(dimmed), sum(plain) * 0.3);
    EXPECT_NE(out_.str().find("reloaded tav-balls.keys\n"), std::string::npos) << out_.str();

    errors_.str("");
    // The second track names a uniform that the balls shader does not declare.
    save_aside(keys_path, keys_text(track("glow", "0.25") + ",\n" + track("shine", "1.0")));
    // Waits on the panel rather than on errors_, which was cleared just above.
    ASSERT_TRUE(updates_until(session, [&] { return !session.panels_view().errors.empty(); }));
    const std::string reason =
        "the track \"shine\" is for a uniform that tav-balls.frag does not declare";
    EXPECT_EQ(errors_.str(), "brelvik-preview: " + folder_.path_of("tav-balls.keys") +
                                 ":5: " + reason + " (the last good keys stay)\n");
    EXPECT_EQ(session.panels_view().errors[0].heading(), "tav-balls.keys is refused - line 5");
    // The refused text leaves the one-track keys in force.
    EXPECT_EQ(session.reloads().balls_keys().tracks.size(), 1u) << "the last good keys stay";

    // The shader comes to declare it: the same text is taken, with no save of the keys.
    shader.replace(shader.find(height), height.size(), height + "uniform float shine;\n");
    save_aside(shader_path, shader);
    ASSERT_TRUE(
        updates_until(session, [&] { return session.reloads().balls_keys().tracks.size() == 2; }));
    // Taking the keys also clears the refusal panel.
    EXPECT_TRUE(session.panels_view().errors.empty());
}

TEST_F(PreviewSessionTest, AShaderThatDoesNotBuildHasAPanelUntilItBuildsAndIsDrawnAgainUnderIt) {
    PreviewSession session(folder_, {.at_ms = 20000.0}, out_, errors_);
    session.update(Clock::now());
    EXPECT_TRUE(session.panels_view().errors.empty());
    // With no errors and neither help nor figures shown, no panel is up.
    EXPECT_FALSE(session.panels_view().any());
    const auto fractals = directory_.shader("tav-fractals.frag");
    const std::string text = testing::read_file(fractals);
    testing::write_file(fractals, "#version 330\nout vec4 colour;\nvoid main() { broken\n");
    // The window shows the panel at once: the update that makes it draws the picture again.
    bool drawn = false;
    const auto deadline = Clock::now() + 10s;
    // Stops at the first update that produces the panel, so drawn holds that update's result: it
    // must have drawn, or the window would not show the panel at once.
    while (session.panels_view().errors.empty() && Clock::now() < deadline) {
        drawn = session.update(Clock::now());
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_FALSE(session.panels_view().errors.empty());
    EXPECT_TRUE(drawn);
    const ErrorPanelText& panel = session.panels_view().errors[0];
    EXPECT_EQ(panel.file, "tav-fractals.frag");
    // The panel's line comes from the log's position, 0:3, with the file named separately.
    EXPECT_EQ(panel.line, 3);
    ASSERT_FALSE(panel.message.empty());
    EXPECT_TRUE(panel.message[0].starts_with("0:3(")) << panel.message[0];
    ASSERT_EQ(panel.source.size(), 2u);
    EXPECT_EQ(panel.source[1].text, "void main() { broken");
    testing::write_file(fractals, text);
    // Writing the good text back removes the panel once it builds.
    ASSERT_TRUE(updates_until(session, [&] { return session.panels_view().errors.empty(); }));
}

TEST_F(PreviewSessionTest, F1AndHShowTheirPanelsAndPlayedFramesFillTheGraph) {
    PreviewSession session(folder_, {.at_ms = 20000.0}, out_, errors_);
    session.update(Clock::now());
    EXPECT_FALSE(session.panels_view().help);
    // apply changes the panel flags at once, with no update in between.
    session.apply(PreviewCommand::toggle_help);
    EXPECT_TRUE(session.panels_view().help);
    session.apply(PreviewCommand::toggle_figures);
    EXPECT_TRUE(session.panels_view().figures);
    EXPECT_TRUE(session.panels_view().any());
    // Paused, frames are stills: none of them is a frame time.
    auto now = Clock::now();
    // Each step is a still while paused, so even a presented frame adds no frame time.
    for (int i = 0; i < 3; ++i) {
        session.apply(PreviewCommand::forward_frame);
        // frame_presented is called only after an update that drew, as the window would call it.
        if (session.update(now))
            session.frame_presented(now, now, now + std::chrono::milliseconds(5));
        now += std::chrono::milliseconds(20);
    }
    // The graph's record exists even while empty.
    ASSERT_NE(session.panels_view().frame_times, nullptr);
    EXPECT_EQ(session.panels_view().frame_times->count(), 0u);
    // Played frames 20 ms apart: each after the first gives its time; a pause of a second between
    // two runs of them is none.
    const auto play = [&] {
        session.apply(PreviewCommand::toggle_playing);
        for (int i = 0; i < 3; ++i) {
            if (session.update(now)) session.frame_presented(now, now, now);
            now += std::chrono::milliseconds(20);
        }
        session.apply(PreviewCommand::toggle_playing);
        if (session.update(now)) session.frame_presented(now, now, now);
        now += std::chrono::seconds(1);
    };
    play();
    play();
    const FrameTimes& times = *session.panels_view().frame_times;
    ASSERT_EQ(times.count(), 4u);
    // EXPECT_FLOAT_EQ allows small float error; each interval is 20 ms.
    for (std::size_t i = 0; i < times.count(); ++i) EXPECT_FLOAT_EQ(times.at(i), 20.0f);
    session.apply(PreviewCommand::toggle_help);
    session.apply(PreviewCommand::toggle_figures);
    // Turning both panels off again leaves none shown.
    EXPECT_FALSE(session.panels_view().any());
}

TEST_F(PreviewSessionTest, TheVertexShaderRebuildsBothScenesAndTheSameTextRebuildsNothing) {
    PreviewSession session(folder_, {.at_ms = 6000.0}, out_, errors_);
    session.update(Clock::now());
    const auto vertex = directory_.shader("triangle.vert");
    const std::string text = testing::read_file(vertex);
    // Rewriting the same bytes to the vertex file and to the balls shader must not rebuild
    // anything.
    testing::write_file(vertex, text);
    testing::write_file(directory_.shader("tav-balls.frag"),
                        testing::read_file(directory_.shader("tav-balls.frag")));
    // Expected to run the full ten seconds and return false, since no reload ever happens.
    EXPECT_FALSE(updates_until(session, [&] { return session.reloads().count() > 0; }));
    EXPECT_EQ(out_.str(), "");

    // A comment line changes the vertex text without changing what it does; both scenes use this
    // vertex shader.
    testing::write_file(vertex, text + "// touched\n");
    // The scene on screen is rebuilt first, the other after the new picture; then the one line.
    ASSERT_TRUE(updates_until(session, [&] { return out_.str().ends_with("\n"); }))
        << errors_.str();
    EXPECT_EQ(session.reloads().count(), 1u);
    const std::string out = out_.str();
    EXPECT_TRUE(out.starts_with("reloaded triangle.vert: built in ")) << out;
    // Both rebuilds are reported on one line, so the output holds exactly one newline.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;

    // The missing semicolon makes the vertex shader fail to compile, so both programs fail and
    // each gives one error line, two newlines in all.
    testing::write_file(vertex, "#version 330\nvoid main() { gl_Position = vec4(0.0) }\n");
    ASSERT_TRUE(updates_until(session, [&] {
        const std::string errors = errors_.str();
        return std::count(errors.begin(), errors.end(), '\n') == 2;
    }));
    const std::string errors = errors_.str();
    EXPECT_NE(errors.find("tav-fractals.frag"), std::string::npos) << errors;
    EXPECT_NE(errors.find("tav-balls.frag"), std::string::npos) << errors;
    // The title names the vertex file rather than either fragment file.
    EXPECT_NE(session.title().find("— triangle.vert does not build"), std::string::npos)
        << session.title();
}

// The shipped values are what the scene writes, and get no note; a value of the maker's that the
// scene writes over is noted once, on standard error and in the window.
TEST_F(PreviewSessionTest, AnInitialiserThatTheBallsOverwriteIsNamedOnceWhenItsFileIsSaved) {
    PreviewSession session(folder_, {.at_ms = 6000.0}, out_, errors_);
    session.update(Clock::now());
    // The shipped files, read at start, give no report line at all.
    EXPECT_EQ(out_.str(), "") << "the demo's own file at start says nothing";
    EXPECT_EQ(errors_.str(), "");
    EXPECT_TRUE(session.panels_view().errors.empty());
    const auto balls = directory_.shader("tav-balls.frag");
    const std::string original = testing::read_file(balls);
    // Each edit starts from the shipped text, so one edit never carries into the next; a missing
    // search text fails the test and returns the text unchanged.
    const auto edited = [&](const std::string& from, const std::string& to) {
        std::string text = original;
        const auto at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    // The shipped declaration, whose initial value equals what the balls scene writes after each
    // frame, so it gets no note.
    const std::string light = "uniform vec3 light_direction = vec3(1.0, 1.0, 1.3);";
    const std::string light_line =
        "brelvik-preview: tav-balls.frag: the balls scene writes (1, 1, 1.3) to every vec3 uniform "
        "after every frame, so light_direction shows its own value on the first frame only: make "
        "it a const vec3, or use float uniforms driven by tracks in tav-balls.keys\n";

    // A save of the shipped text says only that it reloaded, every time.
    testing::write_file(balls, original + "\n");
    ASSERT_TRUE(
        updates_until(session, [&] { return out_.str().find("reloaded") != std::string::npos; }));
    const std::string saved = out_.str();
    // Only the one "reloaded" line, no note.
    EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 1) << saved;
    EXPECT_EQ(errors_.str(), "");

    out_.str("");
    // An initial value different from what the scene writes gets a note.
    testing::write_file(balls,
                        edited(light, "uniform vec3 light_direction = vec3(-1.0, 0.5, 2.0);"));
    ASSERT_TRUE(
        updates_until(session, [&] { return out_.str().find("reloaded") != std::string::npos; }));
    // blendunit keeps the 1.0 that the scene writes: only light_direction is noted.
    EXPECT_EQ(errors_.str(), light_line);
    ASSERT_EQ(session.panels_view().errors.size(), 1u);
    const ErrorPanelText& note = session.panels_view().errors[0];
    // A note has its own heading, separate from the "is refused" heading used for keys.
    EXPECT_EQ(note.heading(), "tav-balls.frag has a note");
    ASSERT_FALSE(note.message.empty());
    EXPECT_TRUE(note.message[0].starts_with("the balls scene writes (1, 1, 1.3)")) << note.message[0];

    // Once per uniform on standard error: a second edit of it says only that it reloaded, and the
    // window keeps the note while the value differs.
    out_.str("");
    // A second value that also differs: the note was already given for this uniform, so errors_
    // keeps only the first line.
    testing::write_file(balls,
                        edited(light, "uniform vec3 light_direction = vec3(0.0, 1.0, 2.0);"));
    ASSERT_TRUE(
        updates_until(session, [&] { return out_.str().find("reloaded") != std::string::npos; }));
    std::string out = out_.str();
    EXPECT_TRUE(out.starts_with("reloaded tav-balls.frag: built in ")) << out;
    // Standard output again gets only its single "reloaded" line.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_EQ(errors_.str(), light_line);
    // The window's note stays while the value still differs.
    EXPECT_EQ(session.panels_view().errors.size(), 1u);
    // Back to the shipped value: the note goes from the window.
    testing::write_file(balls, original);
    ASSERT_TRUE(updates_until(session, [&] { return session.panels_view().errors.empty(); }));
}

TEST_F(PreviewSessionTest, AFileThatDoesNotBuildAtStartDrawsBlackUntilItIsFixed) {
    const auto balls = directory_.shader("tav-balls.frag");
    const std::string text = testing::read_file(balls);
    // Compiles but has no main, so the program fails at link.
    testing::write_file(balls, "#version 330\nout vec4 colour;\n");  // no main: fails to link
    PreviewSession session(folder_, {.at_ms = 6000.0}, out_, errors_);
    // The failure is reported while the session is built, before any update.
    EXPECT_TRUE(errors_.str().starts_with("brelvik-preview: cannot build the program of " +
                                          folder_.path_of("tav-balls.frag") + ": "))
        << errors_.str();
    session.update(Clock::now());
    // With no program for the balls scene, its frames come out black.
    EXPECT_TRUE(all_pixels(read_picture(session.picture()), 0, 0, 0));
    EXPECT_NE(session.title().find("— tav-balls.frag does not build"), std::string::npos);

    session.apply(PreviewCommand::to_fractals);
    session.update(Clock::now());
    // The fractals program built, so that scene draws normally.
    EXPECT_FALSE(all_pixels(read_picture(session.picture()), 0, 0, 0))
        << "the other scene draws as ever";

    // to_balls goes back to 0 ms, so after the good text is written back the picture must equal
    // the capture's still at time 0.
    session.apply(PreviewCommand::to_balls);
    testing::write_file(balls, text);
    // The count becomes 1 here because the failed build at start was never counted.
    ASSERT_TRUE(updates_until(session, [&] { return session.reloads().count() == 1; }))
        << errors_.str();
    EXPECT_EQ(read_picture(session.picture()), capture_still(0.0f));
}

TEST_F(PreviewSessionTest, TheTitleNamesTheFileThatDoesNotBuildAndEachGoodRebuildIsReported) {
    PreviewSession session(folder_, {.at_ms = 6000.0}, out_, errors_);
    session.update(Clock::now());
    // The main breaks off, so the fractals fail to compile.
    testing::write_file(directory_.shader("tav-fractals.frag"), "#version 330\nvoid main() { x\n");
    ASSERT_TRUE(updates_until(session, [&] { return !errors_.str().empty(); }));
    // Cleared so that the check below sees only errors produced after the vertex save.
    errors_.str("");

    // A good vertex shader saved while the fractals are broken: the balls rebuild, the fractals
    // still fail on their own file.
    const auto vertex = directory_.shader("triangle.vert");
    testing::write_file(vertex, testing::read_file(vertex) + "// touched\n");
    // The vertex save rebuilds what it can; the balls rebuild gives a report line.
    ASSERT_TRUE(updates_until(session, [&] { return !out_.str().empty(); })) << errors_.str();
    EXPECT_EQ(session.reloads().count(), 1u);
    // Only one scene rebuilt, so the line names it in parentheses after the vertex file.
    EXPECT_NE(out_.str().find("reloaded triangle.vert (balls): built in "), std::string::npos)
        << out_.str();
    EXPECT_NE(errors_.str().find("tav-fractals.frag"), std::string::npos) << errors_.str();
    EXPECT_NE(session.title().find("— tav-fractals.frag does not build"), std::string::npos)
        << session.title();
    // The vertex file built, so the title names only the fractals file that still fails.
    EXPECT_EQ(session.title().find("triangle.vert"), std::string::npos) << session.title();
}

TEST_F(PreviewSessionTest, AFifoInPlaceOfAShaderIsReportedWithoutBlocking) {
    PreviewSession session(folder_, {.at_ms = 6000.0}, out_, errors_);
    session.update(Clock::now());
    const auto before = read_picture(session.picture());
    const auto balls = directory_.shader("tav-balls.frag");
    // A FIFO is made under a hidden name first and then renamed over the shader, so the watched
    // path changes in one step.
    const auto aside = balls.parent_path() / ".fifo";
    // mkfifo returns 0 on success.
    ASSERT_EQ(::mkfifo(aside.c_str(), 0644), 0);
    std::filesystem::rename(aside, balls);
    // Blocking in open() would hang here, and the test's time limit would fail it.
    ASSERT_TRUE(updates_until(session, [&] { return !errors_.str().empty(); }));
    // The session reports the path as not a regular file instead of reading it.
    EXPECT_NE(errors_.str().find("not a regular file"), std::string::npos) << errors_.str();
    EXPECT_NE(session.title().find("— tav-balls.frag does not build"), std::string::npos);
    // A step forward and back redraws at the same time, so the equality below shows the last good
    // program drawing.
    session.apply(PreviewCommand::forward_frame);
    session.apply(PreviewCommand::back_frame);
    session.update(Clock::now());
    EXPECT_EQ(read_picture(session.picture()), before) << "the last good program keeps drawing";
}

TEST_F(PreviewSessionTest, AShaderFolderRemovedAndMadeAgainIsWatchedAgain) {
    PreviewSession session(folder_, {.at_ms = 6000.0}, out_, errors_);
    session.update(Clock::now());
    // Kept as a path value, because the folder itself is deleted and made again below.
    const std::filesystem::path folder = folder_.path();
    const auto saved = directory_.path() / "saved-shaders";
    // The copy is made before removal so the same files can be put back.
    std::filesystem::copy(folder, saved);
    // As a checkout does it: the folder goes, and a new one with the same files takes its place.
    std::filesystem::remove_all(folder);
    // Losing the folder is reported as an error.
    ASSERT_TRUE(updates_until(session, [&] { return !errors_.str().empty(); }));
    // The title names a file that does not build while the folder is gone.
    EXPECT_NE(session.title().find("not build"), std::string::npos) << session.title();
    std::filesystem::copy(saved, folder);
    // The recreated folder's files build again, and the title loses its "not build" part.
    ASSERT_TRUE(updates_until(session, [&] {
        return session.title().find("not build") == std::string::npos;
    })) << session.title();
    // The count after recreation is taken as the baseline, so the test needs only one more reload
    // from the save below.
    const auto reloads = session.reloads().count();

    // Later saves into the new folder are seen.
    testing::write_file(directory_.shader("tav-balls.frag"), one_colour_fragment);
    ASSERT_TRUE(updates_until(session, [&] { return session.reloads().count() == reloads + 1; }))
        << errors_.str();
    // The orange picture shows the save was taken from the new folder.
    EXPECT_TRUE(all_pixels(read_picture(session.picture()), 255, 128, 0));
}

TEST_F(PreviewSessionTest, EachKeyAndGestureDoesWhatItSays) {
    using testing::key_press;
    using testing::left_button;
    using testing::pointer_motion;
    using testing::wheel_turn;
    // A picture of 1001 columns from x = 0, so a pointer at x lies x / 1000 of the way across.
    const gl_toolkit::PixelRectangle picture{0, 0, 1001, 563};
    // One case: the events fed in order and the title expected afterwards.
    struct Row {
        const char* name;
        std::vector<SDL_Event> events;
        const char* title;  // from 20.000 s, paused
    };
    // The frame steps move about 16.7 ms, shown as 20.017 and 19.983. Up and Down set 2× and 0.5×
    // speed. "[", Right, "]" sets a loop from 20 to 21 s. Setting "]" at 18 s after "[" at 20 s
    // gives the loop 18–20, the two ends swapped. A one-pixel move is not taken as a drag.
    const std::vector<Row> rows = {
        {"Space plays", {key_press(SDLK_SPACE)}, "Brelvik preview — 20.000 s — fractals — playing"},
        {"Right", {key_press(SDLK_RIGHT)}, "Brelvik preview — 21.000 s — fractals — paused"},
        {"Left", {key_press(SDLK_LEFT)}, "Brelvik preview — 19.000 s — fractals — paused"},
        {"Shift+Right",
         {key_press(SDLK_RIGHT, KMOD_LSHIFT)},
         "Brelvik preview — 20.017 s — fractals — paused"},
        {"Shift+Left",
         {key_press(SDLK_LEFT, KMOD_RSHIFT)},
         "Brelvik preview — 19.983 s — fractals — paused"},
        {"Home", {key_press(SDLK_HOME)}, "Brelvik preview — 0.000 s — balls — paused"},
        {"1", {key_press(SDLK_1)}, "Brelvik preview — 0.000 s — balls — paused"},
        {"2", {key_press(SDLK_2)}, "Brelvik preview — 12.000 s — fractals — paused"},
        {"Up", {key_press(SDLK_UP)}, "Brelvik preview — 20.000 s — fractals — paused — 2×"},
        {"Down", {key_press(SDLK_DOWN)}, "Brelvik preview — 20.000 s — fractals — paused — 0.5×"},
        {"[ and ]",
         {key_press(SDLK_LEFTBRACKET), key_press(SDLK_RIGHT), key_press(SDLK_RIGHTBRACKET)},
         "Brelvik preview — 21.000 s — fractals — paused — loop 20.000–21.000 s"},
        {"] before [ swaps",
         {key_press(SDLK_LEFTBRACKET), key_press(SDLK_LEFT), key_press(SDLK_LEFT),
          key_press(SDLK_RIGHTBRACKET)},
         "Brelvik preview — 18.000 s — fractals — paused — loop 18.000–20.000 s"},
        {"\\ clears the loop",
         {key_press(SDLK_LEFTBRACKET), key_press(SDLK_BACKSLASH)},
         "Brelvik preview — 20.000 s — fractals — paused"},
        {"the wheel up steps a frame on",
         {wheel_turn(1)},
         "Brelvik preview — 20.017 s — fractals — paused"},
        {"the wheel down steps a frame back",
         {wheel_turn(-1)},
         "Brelvik preview — 19.983 s — fractals — paused"},
        {"a drag sets the time across the picture",
         {left_button(SDL_MOUSEBUTTONDOWN, 100), pointer_motion(300), pointer_motion(500),
          left_button(SDL_MOUSEBUTTONUP, 500)},
         "Brelvik preview — 15.000 s — fractals — paused"},
        {"a drag to the right edge is the last millisecond",
         {left_button(SDL_MOUSEBUTTONDOWN, 900), pointer_motion(1200),
          left_button(SDL_MOUSEBUTTONUP, 1200)},
         "Brelvik preview — 29.999 s — fractals — paused"},
        {"a drag to the left edge is 0",
         {left_button(SDL_MOUSEBUTTONDOWN, 20), pointer_motion(0),
          left_button(SDL_MOUSEBUTTONUP, 0)},
         "Brelvik preview — 0.000 s — balls — paused"},
        {"a click without a drag does nothing",
         {left_button(SDL_MOUSEBUTTONDOWN, 500), pointer_motion(501),
          left_button(SDL_MOUSEBUTTONUP, 501)},
         "Brelvik preview — 20.000 s — fractals — paused"},
        {"a move without the button does nothing",
         {pointer_motion(700, false)},
         "Brelvik preview — 20.000 s — fractals — paused"},
    };
    // Each row gets its own session at 20 s, paused, so no row depends on another; no update is
    // called, and the title reflects apply alone.
    for (const Row& row : rows) {
        PreviewSession session(folder_, {.at_ms = 20000.0}, out_, errors_);
        InputTranslator translator;
        for (const SDL_Event& event : row.events) {
            // translate returns a value only for events that make an input, and the picture
            // rectangle turns pointer positions into fractions.
            if (const auto input = translator.translate(event, picture)) session.apply(*input);
        }
        EXPECT_EQ(session.title(), row.title) << row.name;
    }
}

TEST_F(PreviewSessionTest, ADragShowsStillsAndHoldsTheClockUntilReleased) {
    // With no at_ms, the session plays from the start, as in the title tests below.
    PreviewSession session(folder_, {}, out_, errors_);
    const auto start = Clock::now();
    session.update(start);
    // The scrub fraction is a share of 29999 ms, so 20000 / 29999 lands at 20 s.
    session.apply(Scrub{20000.0 / 29999.0});
    // Scrubbing draws the capture's still at that time.
    EXPECT_TRUE(session.update(start + 10ms));
    EXPECT_EQ(read_picture(session.picture()), capture_still(20000.0f));
    // Half a second passes with the button held, and the time stays at 20.000 s.
    session.update(start + 500ms);
    EXPECT_NE(session.title().find("— 20.000 s —"), std::string::npos) << session.title();
    session.apply(ScrubEnd{});
    // After release, only the 100 ms between the updates at 500 and 600 ms are played, giving
    // 20.100 s.
    session.update(start + 600ms);
    EXPECT_NE(session.title().find("— 20.100 s —"), std::string::npos) << session.title();
}

TEST_F(PreviewSessionTest, TheKeysOverlaySeesTheKeysDrivingTheSceneAndItsAxisSeeks) {
    PreviewSession session(folder_, {.at_ms = 20000.0}, out_, errors_);
    session.update(Clock::now());
    // The overlay's shown time follows the session's time.
    EXPECT_EQ(session.keys_view().shown_ms, 20000.0f);
    // The overlay shows the same keys that drive the scene.
    EXPECT_EQ(session.keys_view().keys, session.reloads().keys());
    EXPECT_FALSE(session.keys_view().selected);

    // SeekTo takes a time in ms rather than a fraction.
    session.apply(SeekTo{15000.0});
    EXPECT_TRUE(session.update(Clock::now()));
    EXPECT_EQ(read_picture(session.picture()), capture_still(15000.0f));
    EXPECT_EQ(session.title(), "Brelvik preview — 15.000 s — fractals — paused");
    EXPECT_EQ(session.keys_view().shown_ms, 15000.0f);
    session.apply(PreviewCommand::toggle_keys);
    // Toggling the overlay needs no new picture, so update returns false.
    EXPECT_FALSE(session.update(Clock::now())) << "the overlay is the window's: nothing to draw";

    // A copy of the current keys with track 2's first key set to 0.25; the file edit below must
    // make the session's keys equal this copy.
    auto keys = session.reloads().keys();
    keys.tracks[2].keys.front().value = 0.25f;
    std::string text = testing::read_file(directory_.shader("tav-fractals.keys"));
    const std::string phoenix = R"("phoenixXunit": {
      "input": "time",
      "keys": [
        {"time": 0, "value": )";
    ASSERT_NE(text.find(phoenix + "0.0,"), std::string::npos);
    // Replaces the three characters "0.0" and keeps the comma, so "value": 0.0, becomes "value":
    // 0.25,.
    text.replace(text.find(phoenix + "0.0,"), phoenix.size() + 3, phoenix + "0.25");
    save_aside(directory_.shader("tav-fractals.keys"), text);
    ASSERT_TRUE(updates_until(session, [&] { return session.reloads().keys_count() == 1; }))
        << errors_.str();
    // Streaming the text on failure shows what was saved.
    EXPECT_EQ(session.keys_view().keys, keys) << text;
}

// juliaXunit's last key (8500 ms, 0.329) shapes the picture at 20 s, scene time 8000.
constexpr KeyPlace julia_x_last{0, 5};

// "add track" offers the fractals shader's free floats, adds one holding the program's value (so
// the picture stays), and a removal is one step that undo takes back.
TEST_F(PreviewSessionTest, ATrackIsAddedForAFreeUniformAndRemovedWithUndoBringingItBack) {
    const auto shader_path = directory_.shader("tav-fractals.frag");
    std::string shader = testing::read_file(shader_path);
    const std::string height = "uniform float height;\n";
    ASSERT_NE(shader.find(height), std::string::npos);
    // Adds a float with an initial value of 0.75 and a vec3 with none, so the two kinds of uniform
    // can be told apart in the free list.
    shader.replace(shader.find(height), height.size(),
                   height + "uniform float glow = 0.75;\nuniform vec3 grade;\n");
    testing::write_file(shader_path, shader);
    const auto keys_path = directory_.shader("tav-fractals.keys");
    const std::string original_bytes = testing::read_file(keys_path);

    PreviewSession session(folder_, {.at_ms = 20000.0}, out_, errors_);
    session.update(Clock::now());
    // Only glow is offered: the vec3 is not a float, and the five uniforms that already have
    // tracks are not free.
    ASSERT_EQ(session.keys_view().free_uniforms.size(), 1u)
        << "glow, and not the vec3 nor the five";
    EXPECT_EQ(session.keys_view().free_uniforms[0], "glow");
    EXPECT_EQ(session.keys_view().own_tracks, 5u);
    const auto before = read_picture(session.picture());

    // Adding a track takes its first key value from the shader's initial value, 0.75.
    session.apply(KeysEdit{AddTrack{"glow"}});
    session.update(Clock::now());
    ASSERT_EQ(session.keys_view().keys.tracks.size(), 6u) << errors_.str();
    EXPECT_EQ(session.keys_view().keys.tracks[5].uniform, "glow");
    EXPECT_EQ(session.keys_view().keys.tracks[5].keys[0].value, 0.75f);
    EXPECT_TRUE(session.keys_view().free_uniforms.empty());
    // The edit is written to the keys file at once, in version 2 form.
    EXPECT_NE(testing::read_file(keys_path).find("\"version\": 2,"), std::string::npos);
    // The new track holds 0.75, the value the program had already, so the picture does not change.
    EXPECT_EQ(read_picture(session.picture()), before) << "the track holds what the shader gave";

    session.apply(KeysEdit{RemoveTrack{5}});
    session.update(Clock::now());
    EXPECT_EQ(session.keys_view().keys.tracks.size(), 5u);
    // Removing the added track gives back the keys file's exact first bytes.
    EXPECT_EQ(testing::read_file(keys_path), original_bytes);
    // Undo restores the removed track in the same place, at index 5.
    session.apply(PreviewCommand::undo);
    session.update(Clock::now());
    ASSERT_EQ(session.keys_view().keys.tracks.size(), 6u);
    EXPECT_EQ(session.keys_view().keys.tracks[5].uniform, "glow");
    // One of the five is never removed: the refusal is the session's line.
    session.apply(KeysEdit{RemoveTrack{0}});
    // The refusal takes effect on apply alone, with no update.
    EXPECT_EQ(session.keys_view().refusal,
              "\"juliaXunit\" is one of the fractals scene's own five tracks");
}

TEST_F(PreviewSessionTest, ADragOfAKeyIsOnScreenAtTheNextFrameAndItsOwnWriteReloadsNothing) {
    const auto keys_path = directory_.shader("tav-fractals.keys");
    // Kept so undo can be checked to restore the exact file.
    const std::string original_bytes = testing::read_file(keys_path);
    tavolune::FractalsKeys dragged = tavolune::FractalsKeys::built_in();
    // The drag's final state: key 5 of track 0 at 8200 ms, value 1.25, held.
    dragged.tracks[0].keys[5] = {8200.0f, 1.25f, tavolune::Curve::hold};
    const auto original = capture_still(20000.0f);
    const auto edited = capture_still(20000.0f, dragged);
    // Without a visible difference at 20 s, the drag could not be seen on screen.
    ASSERT_NE(original, edited);

    PreviewSession session(folder_, {.at_ms = 20000.0}, out_, errors_);
    session.update(Clock::now());
    EXPECT_FALSE(session.keys_view().can_undo);
    // Two moves of the same key, as a drag produces them, with only the last one kept.
    session.apply(KeysEdit{MoveKey{julia_x_last, 8400.0f, 0.5f}});
    session.apply(KeysEdit{MoveKey{julia_x_last, 8200.0f, 1.25f}});
    // The update right after the moves draws, without waiting on any file notice.
    EXPECT_TRUE(session.update(Clock::now())) << "drawn at once, without the folder's news";
    EXPECT_EQ(read_picture(session.picture()), edited);
    EXPECT_EQ(session.keys_view().keys, dragged);
    EXPECT_EQ(session.keys_view().selected, julia_x_last) << "a dragged key is the chosen one";
    EXPECT_TRUE(session.keys_view().can_undo);
    // Ending the drag writes the file, which then reads back as the dragged keys.
    session.apply(KeysEdit{EndDrag{}});
    const auto written = keys_file::parse_keys(testing::read_file(keys_path));
    ASSERT_TRUE(std::holds_alternative<tavolune::FractalsKeys>(written));
    EXPECT_EQ(std::get<tavolune::FractalsKeys>(written), dragged);

    // The folder's news of the editor's own write comes within milliseconds: it changes nothing.
    const auto until = Clock::now() + 300ms;
    while (Clock::now() < until) {
        EXPECT_FALSE(session.update(Clock::now()));
        std::this_thread::sleep_for(5ms);
    }
    // The session's own write is not counted as a keys reload.
    EXPECT_EQ(session.reloads().keys_count(), 0u);
    EXPECT_EQ(out_.str(), "") << "no reload of its own write";
    EXPECT_EQ(read_picture(session.picture()), edited);

    // The whole drag is one step: undo gives the file's bytes back, redo the drag's end.
    session.apply(PreviewCommand::undo);
    EXPECT_TRUE(session.update(Clock::now()));
    EXPECT_EQ(read_picture(session.picture()), original);
    // Undo also writes the keys file's exact first bytes back.
    EXPECT_EQ(testing::read_file(keys_path), original_bytes);
    EXPECT_FALSE(session.keys_view().can_undo);
    EXPECT_TRUE(session.keys_view().can_redo);
    // Redo gives back the drag's end state, the picture the drag drew.
    session.apply(PreviewCommand::redo);
    EXPECT_TRUE(session.update(Clock::now()));
    EXPECT_EQ(read_picture(session.picture()), edited);
    EXPECT_EQ(errors_.str(), "");
}

TEST_F(PreviewSessionTest, KeysAreAddedTypedCurvedAndDeletedAndARefusalIsSaidOnce) {
    const auto keys_path = directory_.shader("tav-fractals.keys");
    PreviewSession session(folder_, {.at_ms = 20000.0}, out_, errors_);
    session.update(Clock::now());
    // Track 2 is phoenixXunit, as the refusal below names it. The lambda reads the session's keys
    // afresh on each call.
    const auto keys = [&] { return session.keys_view().keys.tracks[2].keys; };

    // The track's one key sits at 0 ms, so a key added at 4000 ms becomes index 1 and is selected.
    session.apply(KeysEdit{AddKey{2, 4000.0f}});
    EXPECT_EQ(session.keys_view().selected, (KeyPlace{2, 1})) << "an added key is chosen";
    ASSERT_EQ(keys().size(), 2u);
    EXPECT_EQ(keys()[1].time, 4000.0f);
    EXPECT_EQ(keys()[1].value, 0.0f) << "the track's value there";
    // SetKeyValue and SetKeyCurve take effect on apply, without an update.
    session.apply(KeysEdit{SetKeyValue{{2, 1}, 0.75f}});
    session.apply(KeysEdit{SetKeyCurve{{2, 0}, tavolune::Curve::linear}});
    EXPECT_EQ(keys()[1].value, 0.75f);
    EXPECT_EQ(keys()[0].curve, tavolune::Curve::linear);
    // The curve of key 0 runs to key 1: linear from 0.0 at 0 ms to 0.75 at 4000 ms gives 0.375 at
    // 2000 ms.
    EXPECT_EQ(session.keys_view().keys.values_at(2000.0f).phoenix_x, 0.375f) << "halfway";
    // Each edit is written to the file at once, and the file parses back to the session's keys.
    EXPECT_EQ(
        std::get<tavolune::FractalsKeys>(keys_file::parse_keys(testing::read_file(keys_path))),
        session.keys_view().keys);

    // Delete removes the selected key, the one added above.
    session.apply(PreviewCommand::delete_key);
    ASSERT_EQ(keys().size(), 1u);
    EXPECT_FALSE(session.keys_view().selected) << "the deleted key is no longer chosen";
    session.apply(PreviewCommand::delete_key);
    EXPECT_EQ(keys().size(), 1u) << "with none chosen, Delete does nothing";
    EXPECT_EQ(session.keys_view().refusal, "");

    session.apply(KeysEdit{SelectKey{KeyPlace{2, 0}}});
    // The track's only key cannot be deleted. The refusal repeats on each try, but errors_ gets it
    // only once.
    session.apply(PreviewCommand::delete_key);
    session.apply(PreviewCommand::delete_key);
    EXPECT_EQ(keys().size(), 1u);
    EXPECT_EQ(session.keys_view().refusal, "\"phoenixXunit\" keeps at least one key");
    EXPECT_EQ(errors_.str(), "brelvik-preview: \"phoenixXunit\" keeps at least one key\n")
        << "said once however often it is refused";
    // Index 7 does not exist in a track of one key, so the selection is cleared.
    session.apply(KeysEdit{SelectKey{KeyPlace{2, 7}}});
    EXPECT_FALSE(session.keys_view().selected) << "no such key";

    // Undo takes back the last done edit, the delete of key 1, restoring two keys and clearing the
    // refusal.
    session.apply(PreviewCommand::undo);
    EXPECT_EQ(session.keys_view().refusal, "") << "done, the refusal goes";
    EXPECT_EQ(keys().size(), 2u);
}

TEST_F(PreviewSessionTest, ASaveFromAnotherEditorIsTakenAndUndoGoesBackOverIt) {
    const auto keys_path = directory_.shader("tav-fractals.keys");
    PreviewSession session(folder_, {.at_ms = 20000.0}, out_, errors_);
    session.update(Clock::now());
    // Our own edit, one undo step, before the outside save.
    session.apply(KeysEdit{SetKeyValue{julia_x_last, 1.5f}});
    session.update(Clock::now());
    const tavolune::FractalsKeys ours = session.keys_view().keys;

    // Another editor changes the file: its keys drive the scene, as any save's.
    std::string text = testing::read_file(keys_path);
    const std::string phoenix = R"({"time": 0, "value": 0.0, "curve": "hold"})";
    ASSERT_NE(text.find(phoenix), std::string::npos) << text;
    text.replace(text.find(phoenix), phoenix.size(),
                 R"({"time": 0, "value": 0.5, "curve": "hold"})");
    save_aside(keys_path, text);
    // The outside save is taken as any save is, counted as a keys reload.
    ASSERT_TRUE(updates_until(session, [&] { return session.reloads().keys_count() == 1; }));
    EXPECT_EQ(session.keys_view().keys.tracks[2].keys[0].value, 0.5f);
    // The outside save kept our earlier edit, since it was made on the file already holding it.
    EXPECT_EQ(session.keys_view().keys.tracks[0].keys[5].value, 1.5f);

    // The outside save is itself one undo step: the first undo returns to our keys, the second to
    // the built-in keys.
    session.apply(PreviewCommand::undo);
    session.update(Clock::now());
    EXPECT_EQ(session.keys_view().keys, ours) << "back over the outside save, to our own keys";
    session.apply(PreviewCommand::undo);
    session.update(Clock::now());
    EXPECT_EQ(session.keys_view().keys, tavolune::FractalsKeys::built_in());
    EXPECT_EQ(errors_.str(), "");
}

TEST_F(PreviewSessionTest, AStillIsTheCapturesPngAndNeverReplacesAFile) {
    const auto stills = directory_.path() / "stills";
    std::filesystem::create_directories(stills);
    // The stills option sets the folder that saved stills go into.
    PreviewSession session(folder_, {.at_ms = 20000.0, .stills = stills.string()}, out_, errors_);
    session.update(Clock::now());
    session.apply(PreviewCommand::save_still);
    session.apply(PreviewCommand::save_still);
    // The file is named after the time in ms; a second save at the same time adds "-1" rather than
    // overwriting the first.
    const auto first = stills / "brelvik-20000.png";
    const auto second = stills / "brelvik-20000-1.png";
    // Each saved still's path is reported on its own line.
    EXPECT_EQ(out_.str(), first.string() + "\n" + second.string() + "\n");
    // The saved still must be the capture's PNG of the same picture, byte for byte.
    const auto expected =
        picture_files::encode_png(frame_width, frame_height, capture_still(20000.0f));
    EXPECT_EQ(testing::read_file(first), std::string(expected.begin(), expected.end()));
    EXPECT_EQ(testing::read_file(second), testing::read_file(first));
    // Only the two PNGs may remain in the folder; any file written aside to be renamed would show
    // up in this count.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(stills))
        ++entries;
    EXPECT_EQ(entries, 2u) << "nothing written aside is left";
}

TEST_F(PreviewSessionTest, AStillThatCannotBeWrittenNamesTheFileAskedFor) {
    // A folder that does not exist, so writing the still fails.
    const auto missing = directory_.path() / "missing";
    PreviewSession session(folder_, {.at_ms = 20000.0, .stills = missing.string()}, out_, errors_);
    session.update(Clock::now());
    errors_.str("");
    session.apply(PreviewCommand::save_still);
    // The message names the file that would have been written, followed by the system's text for
    // the failure.
    EXPECT_EQ(errors_.str(), "brelvik-preview: cannot write " +
                                 (missing / "brelvik-20000.png").string() +
                                 ": No such file or directory\n");
    // A failed save reports nothing on standard output.
    EXPECT_EQ(out_.str(), "");
}

TEST_F(PreviewSessionTest, TheTitleShowsTheDrawingRateAndASmallerSizeWhilePlaying) {
    for (const bool full_size : {false, true}) {
        SCOPED_TRACE(full_size ? "full size" : "the size that keeps the rate");
        // at_ms is unset, so the session plays from the start; full_size keeps the full drawing
        // size.
        PreviewSession session(
            folder_, {.at_ms = std::nullopt, .stills = ".", .full_size = full_size}, out_, errors_);
        auto now = Clock::now();
        // Five frames, each update 50 ms after the one before, each drawn in 20 ms.
        for (int frame = 0; frame < 5; ++frame) {
            now += 50ms;
            ASSERT_TRUE(session.update(now));
            // frame_presented receives the start, the end of drawing and the end of the present;
            // here both ends are 20 ms on.
            session.frame_presented(now, now + 20ms, now + 20ms);
        }
        // 20 ms a frame where 16.7 are due: 1280 x 720 takes 44% of the pixels, 8.9 ms.
        const std::string expected =
            full_size ? " — 5 fps, 20 ms$" : " — 5 fps, 20 ms — drawn at 1280 × 720$";
        EXPECT_TRUE(std::regex_search(session.title(), std::regex(expected))) << session.title();
        // Pausing removes the rate and the size from the title.
        session.apply(PreviewCommand::toggle_playing);
        session.update(now + 50ms);
        EXPECT_EQ(session.title().find("fps"), std::string::npos) << session.title();
        EXPECT_EQ(session.title().find("drawn at"), std::string::npos) << session.title();
    }
}

// A present that waits for the vertical blank makes each frame last an interval or more: only
// the drawing's time, up to before the present, sets the size.
TEST_F(PreviewSessionTest, APresentThatWaitsForTheBlankDoesNotMakeTheDrawingSmaller) {
    PreviewSession session(folder_, {.at_ms = std::nullopt, .stills = "."}, out_, errors_);
    auto now = Clock::now();
    for (int frame = 0; frame < 5; ++frame) {
        // Each frame lasts 19 ms from present to present but is drawn in 2 ms, so the size stays
        // full while the title gives 19 ms.
        now += 19ms;
        ASSERT_TRUE(session.update(now));
        session.drawing_issued();
        session.frame_presented(now, now + 2ms, now + 19ms);
    }
    // drawn() gives the size the last frame was drawn at.
    EXPECT_EQ(session.picture().drawn(), full_drawing_size) << session.title();
    EXPECT_TRUE(std::regex_search(session.title(), std::regex(" — 5 fps, 19 ms$")))
        << session.title();
}

// A resize or a fullscreen toggle makes the frames around it slow: they do not make the drawing
// smaller, and later slow frames still do.
TEST_F(PreviewSessionTest, TheFramesAroundAResizeDoNotMakeTheDrawingSmaller) {
    PreviewSession session(folder_, {.at_ms = std::nullopt, .stills = "."}, out_, errors_);
    auto now = Clock::now();
    // Each played frame is drawn in, and lasts, the given time.
    const auto play = [&](int frames, std::chrono::milliseconds drawing) {
        for (int frame = 0; frame < frames; ++frame) {
            now += drawing;
            ASSERT_TRUE(session.update(now));
            session.drawing_issued();
            session.frame_presented(now, now + drawing, now + drawing);
        }
    };
    // Three fast frames, then the resize.
    play(3, 5ms);
    // The session is told of the resize before the slow frames that follow it.
    session.apply(PreviewCommand::resized);
    play(5, 70ms);
    // Five slow frames just after the resize leave the size full.
    EXPECT_EQ(session.picture().drawn(), full_drawing_size) << session.title();
    play(40, 70ms);
    // Forty more slow frames, well past the resize, make it smaller.
    EXPECT_NE(session.picture().drawn(), full_drawing_size) << session.title();
}

// Playing slowly draws fewer pixels; a pause and S still give the capture's whole still.
TEST_F(PreviewSessionTest, PlayedSmallerStillsStayWhole) {
    const auto stills = directory_.path() / "stills";
    std::filesystem::create_directories(stills);
    PreviewSession session(folder_, {.at_ms = std::nullopt, .stills = stills.string()}, out_,
                           errors_);
    auto now = Clock::now();
    // Frames 70 ms apart, each taking 70 ms to draw, make the session draw fewer pixels.
    const auto play_slowly = [&](int frames) {
        for (int frame = 0; frame < frames; ++frame) {
            now += 70ms;
            ASSERT_TRUE(session.update(now));
            session.frame_presented(now, now + 70ms, now + 70ms);
        }
    };
    // The whole millisecond that the title shows.
    const auto shown_ms = [&] {
        const std::string title = session.title();
        return std::round(std::stof(title.substr(title.find(" — ") + 5)) * 1000.0f);
    };
    play_slowly(5);
    // The slow frames have made the drawing smaller.
    ASSERT_NE(session.picture().drawn(), full_drawing_size) << session.title();

    session.apply(PreviewCommand::toggle_playing);
    // Pausing draws again at full size, the capture's still at the time shown.
    ASSERT_TRUE(session.update(now));
    EXPECT_EQ(session.picture().drawn(), full_drawing_size);
    EXPECT_EQ(read_picture(session.picture()), capture_still(shown_ms()));

    // Playing slowly again shrinks the drawing before the still is saved.
    session.apply(PreviewCommand::toggle_playing);
    play_slowly(3);
    ASSERT_NE(session.picture().drawn(), full_drawing_size) << session.title();
    const float at = shown_ms();
    // Saving while the drawing is smaller still writes the whole still at the time shown.
    session.apply(PreviewCommand::save_still);
    const auto expected = picture_files::encode_png(frame_width, frame_height, capture_still(at));
    // The file is named after the time rounded to whole milliseconds.
    const auto file = stills / ("brelvik-" + std::to_string(std::lround(at)) + ".png");
    EXPECT_EQ(testing::read_file(file), std::string(expected.begin(), expected.end()))
        << out_.str() << errors_.str();
}

// A frame drawn at half the size, given that size, is the whole still scaled down.
TEST_F(PreviewSessionTest, EachSceneDrawnAtHalfTheSizeIsTheStillScaledDown) {
    // Half the size in each direction; halved below averages 2×2 blocks of the whole still.
    const DrawingSize half{960, 540};
    // Each small pixel is the rounded mean of its four source pixels per channel: (sum + 2) / 4,
    // so sums of 10 and 9 give 3 and 2.
    const auto halved = [half](const std::vector<std::uint8_t>& whole) {
        std::vector<std::uint8_t> small(static_cast<std::size_t>(half.pixels()) * 3);
        for (int y = 0; y < half.height; ++y) {
            for (int x = 0; x < half.width; ++x) {
                for (int c = 0; c < 3; ++c) {
                    int sum = 0;
                    for (int dy = 0; dy < 2; ++dy) {
                        for (int dx = 0; dx < 2; ++dx) {
                            // Source row 2y + dy and column 2x + dx, in a row frame_width pixels
                            // wide.
                            sum += whole[((2 * y + dy) * frame_width + 2 * x + dx) * 3 + c];
                        }
                    }
                    small[(y * half.width + x) * 3 + c] = static_cast<std::uint8_t>((sum + 2) / 4);
                }
            }
        }
        return small;
    };
    // Scenes built apart from any session, drawn straight into a target.
    const DemoScenes scenes = build_demo_scenes(folder_);
    const gl_toolkit::RenderTarget target(frame_width, frame_height,
                                          gl_toolkit::largest_sample_count());
    std::map<float, std::vector<std::uint8_t>> drawn;
    for (const float at : {5000.0f, 20000.0f}) {
        // The frame is drawn at half the size within the target, which is read back at that size.
        target.bind_for_drawing(half);
        if (const auto before = frame_before_still(at, 60.0))
            draw_timeline_frame(*before, scenes.balls, scenes.fractals, half);
        draw_timeline_frame(at, scenes.balls, scenes.fractals, half);
        drawn[at] = read_picture(target);
        // The read returns only the half-size pixels, three bytes each.
        ASSERT_EQ(drawn[at].size(), static_cast<std::size_t>(half.pixels()) * 3);
    }
    for (const auto& [at, picture] : drawn) {
        // Each half-size frame is compared with the still taken at its own time and with the still
        // taken at the other time: 5000 ms is in the balls scene, 20000 ms in the fractals.
        const auto same = testing::compare_rgb(picture, halved(capture_still(at)), 8);
        const float other = at == 5000.0f ? 20000.0f : 5000.0f;
        const auto different = testing::compare_rgb(picture, halved(capture_still(other)), 8);
        // The two PSNR figures are printed for a reader of the test output.
        std::printf(
            "drawn at 960 x 540, %.0f ms: %.1f dB against the still scaled down, %.1f dB "
            "against the other scene's\n",
            static_cast<double>(at), same.psnr, different.psnr);
        // At least 30 dB against its own scaled still, and at least 10 dB better than against the
        // other scene, so a match is not just any picture.
        EXPECT_GE(same.psnr, 30.0) << at;
        EXPECT_GE(same.psnr - different.psnr, 10.0) << at;
    }
}

// The shader and program objects alive among the first names, where a context hands them out.
int live_gl_objects() {
    // Counts each name from 1 to 1999 that is a live shader or a live program, so the count
    // changes if any object among them is made and kept.
    int live = 0;
    for (GLuint name = 1; name < 2000; ++name) {
        live += gl::player_api.glIsShader(name) ? 1 : 0;
        live += gl::player_api.glIsProgram(name) ? 1 : 0;
    }
    return live;
}

TEST_F(PreviewSessionTest, BrokenSavesLeaveNoShaderOrProgramBehind) {
    PreviewSession session(folder_, {.at_ms = 20000.0}, out_, errors_);
    session.update(Clock::now());
    // Counted after the first draw, so the objects the session keeps for its good programs are in
    // the baseline.
    const int before = live_gl_objects();
    const auto fractals = directory_.shader("tav-fractals.frag");
    // Alternately a compile failure and a link failure, each a new text.
    for (int save = 0; save < 12; ++save) {
        errors_.str("");
        testing::write_file(
            fractals, save % 2 == 0 ? "#version 330\nvoid main() { x" + std::to_string(save)
                                    : "#version 330\nout vec4 c" + std::to_string(save) + ";\n");
        // Each save waits for its own error before the next save.
        ASSERT_TRUE(updates_until(session, [&] { return !errors_.str().empty(); })) << save;
    }
    // Twelve failed builds must leave the same number of shaders and programs alive.
    EXPECT_EQ(live_gl_objects(), before);
}

TEST_F(PreviewSessionTest, NothingIsDrawnWhileTheWindowIsHidden) {
    // With no at_ms, the session plays, so each update has a new frame to draw.
    PreviewSession session(folder_, {}, out_, errors_);
    const auto start = Clock::now();
    EXPECT_TRUE(session.update(start));
    // Once hidden, a playing session draws nothing.
    session.apply(PreviewCommand::hidden);
    EXPECT_FALSE(session.update(start + 20ms)) << "playing, but nobody sees it";
    EXPECT_FALSE(session.update(start + 40ms));
    session.apply(PreviewCommand::shown);
    // Once shown again, drawing resumes at the next update.
    EXPECT_TRUE(session.update(start + 60ms));
}

}  // namespace
}  // namespace brelvik::preview
