// The keys overlay fed SDL's events in bursts, as a slow frame collects them: each burst's presses,
// moves, releases and wheel turns come out as the edits the pointer meant; and its golden picture
// with the beat grid, zoomed, with keys chosen.
#include "preview/keys_overlay.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "gl/player_functions.hpp"
#include "gl_toolkit/framebuffer.hpp"
#include "picture_files/png_file.hpp"
#include "preview/time_axis.hpp"
#include "sdl/window_context.hpp"
#include "support/demo_harness.hpp"
#include "support/image_compare.hpp"
#include "support/png_reading.hpp"
#include "tavolune/fractals_keys.hpp"

namespace brelvik::preview {
namespace {

// The window's size in pixels. Every KeysPlot the tests build uses the same size, so its marks lie
// where the overlay's own layout puts them.
constexpr int window_width = 960;
constexpr int window_height = 540;

// A hidden SDL window with a GL context on the tests' X display, the overlay's home.
class KeysOverlayTest : public ::testing::Test {
protected:
    // SDL reads DISPLAY and SDL_VIDEODRIVER when it starts, so both are set before SDL_Init. The
    // hidden window still carries a GL context.
    void SetUp() override {
        ::setenv("DISPLAY", testing::shared_x_session().display().c_str(), 1);
        ::setenv("SDL_VIDEODRIVER", "x11", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        // Context attributes apply to the next context created, so they are set before the window
        // and its context are made; a 3.3 core context is asked for.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        window_ = SDL_CreateWindow("keys overlay test", 0, 0, window_width, window_height,
                                   SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        context_ = SDL_GL_CreateContext(window_);
        ASSERT_NE(context_, nullptr) << SDL_GetError();
        // The overlay is built while the context is current, as SDL_GL_CreateContext leaves it.
        overlay_ = std::make_unique<KeysOverlay>(window_);
    }
    void TearDown() override {
        // The tests hold Shift or Ctrl through SDL_SetModState. Clearing it here keeps a test that
        // stopped early from leaving a modifier down for the next.
        SDL_SetModState(KMOD_NONE);
        // Torn down in reverse order of creation: the overlay while its context still exists, then
        // the context, the window and SDL.
        overlay_.reset();
        if (context_ != nullptr) SDL_GL_DeleteContext(context_);
        if (window_ != nullptr) SDL_DestroyWindow(window_);
        SDL_Quit();
    }

    // The events of one slow frame, then frames until the overlay has settled them.
    std::vector<PreviewInput> after_burst(const std::vector<SDL_Event>& burst) {
        // Every event of the burst is handed over before any frame is drawn, as one slow frame
        // would deliver them.
        for (const SDL_Event& event : burst) overlay_->take(event);
        // Up to ten frames are drawn, stopping as soon as the overlay wants no more. The inputs
        // are collected only after them, so whatever those frames settled is included.
        for (int frame = 0; frame < 10; ++frame) {
            overlay_->draw(view());
            if (!overlay_->wants_frame()) break;
        }
        return overlay_->take_inputs();
    }
    KeysView view() const {
        // The view is rebuilt from the fixture's fields at every frame, so a test changes what the
        // overlay sees by assigning those fields between bursts.
        KeysView made{*shown_keys_, shown_ms_, selected_, {}, false, false};
        made.part_start_ms = part_start_ms_;
        made.part_ms = part_ms_;
        made.selection = selection_;
        made.beat = beat_;
        made.loop = loop_;
        made.waveform = waveform_;
        return made;
    }
    // The layout the overlay draws now, with the stretch it shows.
    KeysPlot plot() const {
        // Follows the overlay's current time view, so it tracks zoom and scroll, and tells the
        // plot whether a waveform is shown, as the view tells the overlay.
        return KeysPlot(window_width, window_height, keys_, std::nullopt, overlay_->time_view(),
                        waveform_ != nullptr);
    }

    // Never edited: the overlay's edits come back as inputs and are not applied, so every case's
    // expected positions are reckoned from these keys.
    const tavolune::FractalsKeys keys_ = tavolune::FractalsKeys::built_in();
    // The scene the view shows: the fractals unless a test shows the balls.
    const tavolune::SceneKeys* shown_keys_ = &keys_;
    float shown_ms_ = 20000.0f;
    // By default the view shows the fractals' part, which starts at scene_switch_ms and lasts
    // fractals_length_ms.
    float part_start_ms_ = scene_switch_ms;
    float part_ms_ = fractals_length_ms;
    // The single key the view marks as chosen; selection_ below is the set of chosen keys that
    // Shift edits and group moves work on.
    std::optional<KeyPlace> selected_;
    std::vector<KeyPlace> selection_;
    std::optional<keys_file::BeatGrid> beat_;
    std::optional<LoopRegion> loop_;
    // Not owned: a test points it at a waveform that outlives the draws that read it.
    const music::Waveform* waveform_ = nullptr;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    std::unique_ptr<KeysOverlay> overlay_;
};

// SDL's event positions are ints. The helpers take floats, so that tests can pass layout
// positions, and truncate them toward zero, which is why callers round or truncate first to know
// the exact pixel.
SDL_Event motion(float x, float y) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = static_cast<int>(x);
    event.motion.y = static_cast<int>(y);
    return event;
}

// A left-button press or release. clicks is SDL's count of quick successive clicks, which decides
// whether a press off the keys adds one.
SDL_Event button(bool down, float x, float y, Uint8 clicks = 1) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = clicks;
    event.button.x = static_cast<int>(x);
    event.button.y = static_cast<int>(y);
    return event;
}

// SDL_MOUSEWHEEL_NORMAL leaves the signs as given, so a positive y is a notch in the zoom-in
// direction the wheel test uses.
SDL_Event wheel(int y, int x = 0) {
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.x = x;
    event.wheel.y = y;
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    return event;
}

// The edits of one kind among the inputs, in order.
template <typename Edit>
std::vector<Edit> edits_of(const std::vector<PreviewInput>& inputs) {
    // Only KeysEdit inputs are searched; inputs of other kinds, such as seeks and loop changes,
    // are found with inputs_of.
    std::vector<Edit> found;
    for (const PreviewInput& input : inputs) {
        const auto* edit = std::get_if<KeysEdit>(&input);
        if (edit == nullptr) continue;
        if (const auto* wanted = std::get_if<Edit>(edit)) found.push_back(*wanted);
    }
    return found;
}

// The inputs of one kind at the top level of PreviewInput, in order, such as SeekTo or LoopTo.
template <typename Input>
std::vector<Input> inputs_of(const std::vector<PreviewInput>& inputs) {
    std::vector<Input> found;
    for (const PreviewInput& input : inputs) {
        if (const auto* wanted = std::get_if<Input>(&input)) found.push_back(*wanted);
    }
    return found;
}

// One way of grouping a gesture's events into frames, and what the gesture must produce however it
// was grouped.
struct BurstCase {
    const char* what;
    // The pointer's way from the key, one burst per element.
    std::vector<std::vector<SDL_Event>> bursts;
    // False for a click on the key, which must choose it without moving it.
    bool moved;
    // Where the pointer was let go, from the key.
    float dx = -20.0f;
    float dy = -10.0f;
};

TEST_F(KeysOverlayTest, ADragEndsWhereThePointerWasLetGoHoweverItsEventsWereGrouped) {
    // A first frame with the pointer away from the key, before any case presses.
    after_burst({motion(10.0f, 10.0f)});
    const KeysPlot plot(window_width, window_height, keys_);
    const KeyMark mark = plot.marks(0)[1];
    // The key's position truncated to whole pixels, exactly what the events below carry, so the
    // press lands on the computed point.
    const float x = static_cast<float>(static_cast<int>(mark.x));
    const float y = static_cast<float>(static_cast<int>(mark.y));
    const float to_x = x - 20.0f;
    const float to_y = y - 10.0f;
    // The first three cases split the same five events in different ways, and the fourth presses
    // and releases with no motion between. The last two move along one axis only.
    const BurstCase cases[] = {
        {"each event in a frame of its own",
         {{motion(x, y)},
          {button(true, x, y)},
          {motion(x - 10.0f, y - 5.0f)},
          {motion(to_x, to_y)},
          {button(false, to_x, to_y)}},
         true},
        {"the press, the moves and the release in one frame",
         {{motion(x, y), button(true, x, y), motion(x - 10.0f, y - 5.0f), motion(to_x, to_y),
           button(false, to_x, to_y)}},
         true},
        {"the press in one frame, the moves and the release in the next",
         {{motion(x, y), button(true, x, y)},
          {motion(x - 10.0f, y - 5.0f), motion(to_x, to_y), button(false, to_x, to_y)}},
         true},
        {"a click on the key in one frame",
         {{motion(x, y), button(true, x, y), button(false, x, y)}},
         false},
        {"a drag in x only, all in one frame",
         {{motion(x, y), button(true, x, y), motion(x - 20.0f, y), button(false, x - 20.0f, y)}},
         true,
         -20.0f,
         0.0f},
        {"a drag in y only, all in one frame",
         {{motion(x, y), button(true, x, y), motion(x, y - 10.0f), button(false, x, y - 10.0f)}},
         true,
         0.0f,
         -10.0f},
    };
    // The inputs of all of a case's bursts are gathered before checking, since a drag's edits may
    // come out in any of its frames.
    for (const BurstCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<PreviewInput> inputs;
        for (const auto& burst : c.bursts) {
            const std::vector<PreviewInput> more = after_burst(burst);
            inputs.insert(inputs.end(), more.begin(), more.end());
        }
        std::vector<MoveKey> moves;
        int selected = 0;
        int ended = 0;
        // Counts the selections of key (0, 1) and the EndDrag edits. A drag must choose its key
        // once and end once, however many MoveKey edits it sends.
        for (const PreviewInput& input : inputs) {
            const auto* edit = std::get_if<KeysEdit>(&input);
            if (edit == nullptr) continue;
            if (const auto* move = std::get_if<MoveKey>(edit)) moves.push_back(*move);
            if (const auto* select = std::get_if<SelectKey>(edit))
                selected += select->key == KeyPlace{0, 1} ? 1 : 0;
            if (std::holds_alternative<EndDrag>(*edit)) ++ended;
        }
        EXPECT_EQ(selected, 1);
        if (!c.moved) {
            EXPECT_TRUE(moves.empty());
            EXPECT_EQ(ended, 0);
            continue;
        }
        ASSERT_FALSE(moves.empty());
        // The last move carries the release position; earlier ones follow the pointer along its
        // way.
        EXPECT_EQ(moves.back().key, (KeyPlace{0, 1}));
        // A way the pointer did not go keeps the key's own number.
        const tavolune::Key& key = keys_.tracks[0].keys[1];
        // Compared exactly: the test's layout maps pixels to times as the overlay's does, so the
        // same pixel must give the same float.
        EXPECT_EQ(moves.back().time,
                  c.dx == 0.0f ? key.time : plot.key_time_at(mark, mark.x + c.dx));
        EXPECT_EQ(moves.back().value, c.dy == 0.0f ? key.value : plot.value_at_y(0, mark.y + c.dy));
        EXPECT_EQ(ended, 1);
    }
}

TEST_F(KeysOverlayTest, AQuickPressOffTheKeysAddsOneFromTheSecondClickOn) {
    after_burst({motion(10.0f, 10.0f)});
    // The layout of keys_ at the default view, which the overlay shows after the first frame.
    const KeysPlot plot(window_width, window_height, keys_);
    // A place on phoenixXunit's row well off its key.
    constexpr std::size_t track = 2;
    const PlotArea row = plot.row(track);
    const float y = std::round(row.y + row.height / 2.0f);
    float x = std::round(row.x + row.width / 4.0f);
    // If a key lies within 40 px of the point a quarter along the row, the point three quarters
    // along is tried. The assert stops the test if that one is near a key as well.
    if (plot.mark_near(track, x, y, 40.0f)) x = std::round(row.x + row.width * 3.0f / 4.0f);
    ASSERT_FALSE(plot.mark_near(track, x, y, 40.0f));
    const struct {
        Uint8 clicks;
        bool adds;
    } cases[] = {{1, false}, {2, true}, {3, true}, {4, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE("clicks " + std::to_string(c.clicks));
        const std::vector<PreviewInput> inputs = after_burst(
            {motion(x, y), button(true, x, y, c.clicks), button(false, x, y, c.clicks)});
        int added = 0;
        int unselected = 0;
        for (const PreviewInput& input : inputs) {
            const auto* edit = std::get_if<KeysEdit>(&input);
            if (edit == nullptr) continue;
            if (const auto* add = std::get_if<AddKey>(edit)) {
                ++added;
                EXPECT_EQ(add->track, track);
                // The added key's time is the scene time under x turned into the track's own
                // input, so a track on the cycle would receive its cycle time.
                EXPECT_EQ(add->time, plot.track_input_at(track, plot.scene_ms_at(x)));
            }
            if (const auto* select = std::get_if<SelectKey>(edit))
                unselected += select->key ? 0 : 1;
        }
        EXPECT_EQ(added, c.adds ? 1 : 0);
        EXPECT_EQ(unselected, c.adds ? 0 : 1);
    }
}

TEST_F(KeysOverlayTest, TheWheelZoomsAroundThePointerAndShiftWheelScrolls) {
    const PlotArea row = plot().row(1);
    // The pointer a third of the way into row 1, so a zoom about it differs visibly from a zoom
    // about the axis' start.
    const float x = std::round(row.x + row.width / 3.0f);
    const float y = std::round(row.y + row.height / 2.0f);
    after_burst({motion(x, y)});
    // The unrounded time under the pointer; each zoom must keep it within 0.05 ms.
    const float under = plot().exact_scene_ms_at(x);
    const struct {
        const char* what;
        int notches;
        SDL_Keymod modifiers;
        float span;       // the stretch shown after it
        bool same_under;  // the time under the pointer stays
        // -1 leaves the view's start unchecked; any other value is the start expected exactly.
        float from_ms = -1.0f;
    } cases[] = {
        {"one notch in", 1, KMOD_NONE, 18000.0f / 1.25f, true},
        {"two more, with Ctrl", 2, KMOD_LCTRL, 18000.0f / 1.25f / 1.25f / 1.25f, true},
        {"Shift turns it into scrolling later", -1, KMOD_LSHIFT, 18000.0f / 1.25f / 1.25f / 1.25f,
         false},
        {"far out: the whole part", -20, KMOD_NONE, 18000.0f, false, 0.0f},
    };
    // Where Shift scrolling left the view; after the loop it must be later than 0.
    float from = 0.0f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TimeView before = overlay_->time_view();
        // The wheel events built here carry no modifiers, so Shift and Ctrl reach the overlay only
        // through SDL's modifier state, which is set around the burst.
        SDL_SetModState(c.modifiers);
        const std::vector<PreviewInput> inputs = after_burst({wheel(c.notches)});
        SDL_SetModState(KMOD_NONE);
        EXPECT_TRUE(inputs_of<SeekTo>(inputs).empty()) << "the wheel steps no frames here";
        const TimeView now = overlay_->time_view();
        // Each notch in divides the 18000 ms part by 1.25 (one notch gives 14400 ms, with Ctrl
        // making no difference). Twenty notches out stop at the whole part.
        EXPECT_NEAR(now.span_ms(), c.span, 0.01f);
        if (c.same_under) {
            EXPECT_NEAR(plot().exact_scene_ms_at(x), under, 0.05f);
        }
        if (c.modifiers == KMOD_LSHIFT) {
            // One notch with Shift moves the view by a tenth of its span before the scroll,
            // leaving the span as it was.
            EXPECT_NEAR(now.from_ms - before.from_ms, 0.1f * before.span_ms(), 0.01f);
            from = now.from_ms;
        }
        if (c.from_ms >= 0.0f) {
            EXPECT_EQ(now.from_ms, c.from_ms);
        }
    }
    EXPECT_GT(from, 0.0f);
    // A plot of the stretch shown puts the keys where the overlay draws them, off it none.
    overlay_->set_time_view({6000.0f, 9000.0f});
    for (const KeyMark& mark : plot().marks(0)) {
        EXPECT_GE(mark.x, plot().axis().x - 8.0f);
        EXPECT_LE(mark.x, plot().axis().x + plot().axis().width + 8.0f);
    }
}

// A point on the row, off every key by far.
std::optional<std::pair<float, float>> off_keys(const KeysPlot& plot, std::size_t track) {
    // Scans the row in steps of 5 %, 3 px inside its top and bottom edges, and returns the first
    // point with no mark within 20 px, or nothing if the row is crowded everywhere.
    const PlotArea row = plot.row(track);
    for (float share = 0.05f; share < 1.0f; share += 0.05f) {
        for (const float y : {row.y + 3.0f, row.y + row.height - 3.0f}) {
            const float x = std::round(row.x + row.width * share);
            if (!plot.mark_near(track, x, y, 20.0f)) return std::pair{x, std::round(y)};
        }
    }
    return std::nullopt;
}

TEST_F(KeysOverlayTest, ABoxOffTheKeysChoosesThoseWithinItAndWithShiftAddsThem) {
    after_burst({motion(10.0f, 10.0f)});
    const KeysPlot layout = plot();
    const auto start = off_keys(layout, 0);
    ASSERT_TRUE(start);
    // The start lies on track 0's row but off any key, so the press begins a box rather than
    // grabbing a key.
    const auto [x0, y0] = *start;
    // Down to the bottom of the third row, across half the axis.
    const float x1 = std::round(x0 + layout.axis().width / 2.0f);
    // The box ends 2 px above the bottom of row 2 and half an axis width to the right, so it spans
    // rows 0 to 2.
    const float y1 = std::round(layout.row(2).y + layout.row(2).height - 2.0f);
    std::vector<KeyPlace> within;
    // The expected keys come from the same layout with an inclusive test. The box runs downward,
    // so y0 is below y1 and only x needs min and max.
    for (std::size_t t = 0; t < layout.track_count(); ++t) {
        for (const KeyMark& mark : layout.marks(t)) {
            if (mark.x >= std::min(x0, x1) && mark.x <= std::max(x0, x1) && mark.y >= y0 &&
                mark.y <= y1)
                within.push_back({t, mark.index});
        }
    }
    // Guards the case itself: a box that caught keys of one row only would not show a box across
    // tracks.
    ASSERT_GE(within.size(), 3u) << "the box is meant to take keys of more than one row";
    ASSERT_NE(within.front().track, within.back().track);
    const struct {
        const char* what;
        SDL_Keymod modifiers;
        std::vector<KeyPlace> before;
        std::vector<KeyPlace> chosen;
    } cases[] = {
        {"a box alone", KMOD_NONE, {{4, 0}}, within},
        {"with Shift, added to what was chosen",
         KMOD_LSHIFT,
         {{4, 0}},
         [&] {
             std::vector<KeyPlace> all{{4, 0}};
             all.insert(all.end(), within.begin(), within.end());
             return all;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        selection_ = c.before;
        SDL_SetModState(c.modifiers);
        // The middle motion moves in both directions before the release, so the gesture is a box
        // drag rather than a click.
        const std::vector<PreviewInput> inputs =
            after_burst({motion(x0, y0), button(true, x0, y0), motion((x0 + x1) / 2.0f, y0 + 20.0f),
                         motion(x1, y1), button(false, x1, y1)});
        SDL_SetModState(KMOD_NONE);
        const auto chosen = edits_of<SelectKeys>(inputs);
        ASSERT_EQ(chosen.size(), 1u);
        EXPECT_EQ(chosen.front().keys, c.chosen);
        // The single key the view marks must be one of the keys of the new choice.
        ASSERT_TRUE(chosen.front().chosen);
        EXPECT_TRUE(std::find(c.chosen.begin(), c.chosen.end(), *chosen.front().chosen) !=
                    c.chosen.end());
        // A box begun off the keys chooses no single key and moves none.
        EXPECT_TRUE(edits_of<SelectKey>(inputs).empty());
        EXPECT_TRUE(edits_of<MoveKey>(inputs).empty());
        EXPECT_TRUE(edits_of<MoveSelection>(inputs).empty());
        // The box also makes track 0, the row it began on, the chosen track.
        ASSERT_EQ(edits_of<ChooseTrack>(inputs).size(), 1u);
        EXPECT_EQ(edits_of<ChooseTrack>(inputs).front().track, 0u);
    }
}

TEST_F(KeysOverlayTest, ShiftClickTakesAKeyInOrOutAndADragOfAChosenKeyMovesThemAll) {
    after_burst({motion(10.0f, 10.0f)});
    const KeysPlot layout = plot();
    const KeyMark first = layout.marks(0)[1];
    const KeyMark other = layout.marks(1)[1];
    const KeyMark third = layout.marks(3)[0];
    // (0, 1) is the marked key and also one of the two chosen.
    selection_ = {{0, 1}, {1, 1}};
    selected_ = KeyPlace{0, 1};
    // Presses and releases on the mark's rounded position with no motion between, so the overlay
    // sees a click.
    const auto click = [&](const KeyMark& mark) {
        const float x = std::round(mark.x);
        const float y = std::round(mark.y);
        return std::vector<SDL_Event>{motion(x, y), button(true, x, y), button(false, x, y)};
    };
    const struct {
        const char* what;
        KeyMark mark;
        std::vector<KeyPlace> chosen;
    } cases[] = {
        {"Shift-click on a key not chosen adds it", third, {{0, 1}, {1, 1}, {3, 0}}},
        {"Shift-click on a chosen key takes it out", other, {{0, 1}}},
    };
    // selection_ is not updated between the cases, since SelectKeys is only reported. Each case
    // therefore starts from {(0, 1), (1, 1)}, and taking (1, 1) out leaves {(0, 1)}.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SDL_SetModState(KMOD_LSHIFT);
        const std::vector<PreviewInput> inputs = after_burst(click(c.mark));
        SDL_SetModState(KMOD_NONE);
        const auto chosen = edits_of<SelectKeys>(inputs);
        ASSERT_EQ(chosen.size(), 1u);
        EXPECT_EQ(chosen.front().keys, c.chosen);
        EXPECT_TRUE(edits_of<MoveKey>(inputs).empty());
        EXPECT_TRUE(edits_of<MoveSelection>(inputs).empty());
        EXPECT_TRUE(edits_of<EndDrag>(inputs).empty());
    }

    // A drag of one of the chosen keys: every chosen key moves by as much as it does.
    const float x = std::round(first.x);
    const float y = std::round(first.y);
    const std::vector<PreviewInput> inputs =
        after_burst({motion(x, y), button(true, x, y), motion(x - 10.0f, y - 5.0f),
                     motion(x - 20.0f, y - 10.0f), button(false, x - 20.0f, y - 10.0f)});
    const auto chosen = edits_of<SelectKeys>(inputs);
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen.front().keys, selection_);
    EXPECT_EQ(chosen.front().chosen, (KeyPlace{0, 1}));
    EXPECT_TRUE(edits_of<MoveKey>(inputs).empty());
    const auto moves = edits_of<MoveSelection>(inputs);
    ASSERT_FALSE(moves.empty());
    const tavolune::Key& key = keys_.tracks[0].keys[1];
    const float dx = -20.0f;  // the pointer's way
    // The time delta is the scene time at the release x, rounded to a whole millisecond and turned
    // back into the key's time through key_time_for, less the key's stored time. The value delta
    // is the row's value 10 px up, less the key's value.
    EXPECT_EQ(
        moves.back().time_delta,
        layout.key_time_for(first, std::round(layout.exact_scene_ms_at(first.x + dx)), false) -
            key.time);
    EXPECT_EQ(moves.back().value_delta, layout.value_at_y(0, first.y - 10.0f) - key.value);
    // One drag ends once, however many moves it reported.
    EXPECT_EQ(edits_of<EndDrag>(inputs).size(), 1u);
}

TEST_F(KeysOverlayTest, ShiftDragsATenthAsFarAndTheBeatGridSnapsUnlessCtrlIsHeld) {
    after_burst({motion(10.0f, 10.0f)});
    const KeysPlot layout = plot();
    const KeyMark mark = layout.marks(0)[1];
    const float x = std::round(mark.x);
    const float y = std::round(mark.y);
    // 100 beats a minute from 12.1 s of the demo: its beats fall on no whole pixel's time.
    const keys_file::BeatGrid grid{100.0f, 12100.0f, 4};
    const struct {
        const char* what;
        bool with_grid;
        SDL_Keymod modifiers;
        // For example, Shift takes the pointer's 60 px left and 30 up down to a key movement of 6
        // px and 3 up.
        float way;  // of the key, in pixels, for the pointer's 60 to the left and 30 up
        bool snapped;
    } cases[] = {
        {"plain", false, KMOD_NONE, 60.0f, false},
        {"Shift: a tenth", false, KMOD_LSHIFT, 6.0f, false},
        {"on the grid", true, KMOD_NONE, 60.0f, true},
        {"on the grid, Shift: a tenth, snapped", true, KMOD_LSHIFT, 6.0f, true},
        {"on the grid, Ctrl: free", true, KMOD_LCTRL, 60.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        beat_ = c.with_grid ? std::optional(grid) : std::nullopt;
        // The press is a burst of its own before the modifier is set, so the modifier is held only
        // through the motion and the release.
        after_burst({motion(x, y), button(true, x, y)});
        SDL_SetModState(c.modifiers);
        const std::vector<PreviewInput> inputs =
            after_burst({motion(x - 30.0f, y - 15.0f), motion(x - 60.0f, y - 30.0f),
                         button(false, x - 60.0f, y - 30.0f)});
        SDL_SetModState(KMOD_NONE);
        const auto moves = edits_of<MoveKey>(inputs);
        ASSERT_FALSE(moves.empty());
        // The expected time is reckoned from where the key should be. Snapped, it is
        // snapped_scene_ms on the grid; otherwise it is the exact time rounded to a whole
        // millisecond.
        const float at = mark.x - c.way;
        const float scene_ms = c.snapped ? snapped_scene_ms(layout.exact_scene_ms_at(at), grid, 1)
                                         : std::round(layout.exact_scene_ms_at(at));
        EXPECT_EQ(moves.back().time, layout.key_time_for(mark, scene_ms));
        EXPECT_EQ(moves.back().value, layout.value_at_y(0, mark.y - c.way / 2.0f));
        if (c.snapped) {
            // The key's time plus 12000 ms gives the grid's beat count; a snapped move must land
            // within a thousandth of a whole beat.
            const double beat = grid.beat_at(moves.back().time + 12000.0);
            EXPECT_NEAR(beat, std::round(beat), 1e-3) << "on a beat";
        }
        EXPECT_EQ(edits_of<EndDrag>(inputs).size(), 1u);
    }
}

TEST_F(KeysOverlayTest, TheLoopRegionsEndsAndBandAreDraggedOnTheAxisAndElsewhereItSeeks) {
    after_burst({motion(10.0f, 10.0f)});
    loop_ = LoopRegion{14000.0, 20000.0};
    const KeysPlot layout = plot();
    const PlotArea axis = layout.axis();
    // Milliseconds per pixel with the axis showing 18000 ms; for example, an axis 900 px wide
    // gives 20 ms a pixel, so a drag of 50 px moves an end by 1000 ms.
    const double per_px = 18000.0 / static_cast<double>(axis.width);
    // The axis' middle grabs an end of the loop, and 3 px below its top lies the band that grabs
    // the whole region.
    const float middle = std::round(axis.y + axis.height / 2.0f);
    const float band = axis.y + 3.0f;
    const struct {
        const char* what;
        float scene_ms;  // where it is pressed
        float y;
        // The loop runs from 14000 to 20000 in the demo's time, which on this axis is 2000 and
        // 8000. That is why the start is pressed at 2000, the end at 8000, and the band at 5000,
        // between them.
        LoopRegion to;  // for 50 pixels to the right
    } cases[] = {
        {"the end", 8000.0f, middle, {14000.0, 20000.0 + std::round(50.0 * per_px)}},
        {"the start", 2000.0f, middle, {14000.0 + std::round(50.0 * per_px), 20000.0}},
        {"the band",
         5000.0f,
         band,
         {14000.0 + std::round(50.0 * per_px), 20000.0 + std::round(50.0 * per_px)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const float x = std::round(layout.x_of(c.scene_ms));
        const std::vector<PreviewInput> inputs =
            after_burst({motion(x, c.y), button(true, x, c.y), motion(x + 25.0f, c.y),
                         motion(x + 50.0f, c.y), button(false, x + 50.0f, c.y)});
        const auto loops = inputs_of<LoopTo>(inputs);
        ASSERT_FALSE(loops.empty());
        EXPECT_DOUBLE_EQ(loops.back().start_ms, c.to.start_ms);
        EXPECT_DOUBLE_EQ(loops.back().end_ms, c.to.end_ms);
        // A drag on the loop's ends or band changes the loop and never seeks.
        EXPECT_TRUE(inputs_of<SeekTo>(inputs).empty());
    }
    // Inside the region but below its band, and outside it: the axis seeks.
    for (const float scene_ms : {5000.0f, 12000.0f}) {
        const float x = std::round(layout.x_of(scene_ms));
        const std::vector<PreviewInput> inputs =
            after_burst({motion(x, middle), button(true, x, middle), button(false, x, middle)});
        EXPECT_TRUE(inputs_of<LoopTo>(inputs).empty()) << scene_ms;
        // One click on the axis is one seek.
        ASSERT_EQ(inputs_of<SeekTo>(inputs).size(), 1u) << scene_ms;
        // A seek is in the demo's time: 12000 plus the plot's scene time under x here.
        EXPECT_EQ(inputs_of<SeekTo>(inputs).front().ms, 12000.0 + layout.scene_ms_at(x));
    }
}

// Under the playhead in the balls, the axis spans their 12 seconds from the demo's start: a drag
// and a seek are on their times, which are the demo's; back in the fractals, it spans theirs.
TEST_F(KeysOverlayTest, InTheBallsTheAxisSpansTheirPartAndADragMovesTheirKeyOnTheirTime) {
    tavolune::SceneKeys balls;
    // A single track on the scene time, with keys at 0 and 3000, the second with Key's default
    // curve.
    balls.tracks.push_back({tavolune::TrackInput::time,
                            {{0.0f, 0.5f, tavolune::Curve::linear}, {3000.0f, 0.5f}},
                            "glow"});
    shown_keys_ = &balls;
    shown_ms_ = 5000.0f;
    part_start_ms_ = 0.0f;
    part_ms_ = balls_length_ms;
    after_burst({motion(10.0f, 10.0f)});
    // The view follows the part the fixture shows, here the balls' 12000 ms from the demo's start.
    EXPECT_EQ(overlay_->time_view(), TimeView::whole(0.0f, 12000.0f));
    // Built with the balls and the same whole view, so its marks lie where the overlay draws them.
    const KeysPlot layout(window_width, window_height, balls, std::nullopt,
                          TimeView::whole(0.0f, 12000.0f));
    const KeyMark mark = layout.marks(0)[1];
    const float x = std::round(mark.x);
    const float y = std::round(mark.y);
    const std::vector<PreviewInput> dragged =
        after_burst({motion(x, y), button(true, x, y), motion(x + 20.0f, y - 10.0f),
                     button(false, x + 20.0f, y - 10.0f)});
    const auto moves = edits_of<MoveKey>(dragged);
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves.back().key, (KeyPlace{0, 1}));
    EXPECT_EQ(moves.back().time, layout.key_time_at(mark, mark.x + 20.0f));
    // Twenty pixels of 12 seconds, not of the fractals' 18.
    EXPECT_NEAR(moves.back().time, 3000.0f + 20.0f * 12000.0f / layout.axis().width, 2.0f);
    EXPECT_EQ(moves.back().value, layout.value_at_y(0, mark.y - 10.0f));

    const PlotArea axis = layout.axis();
    const float middle = std::round(axis.y + axis.height / 2.0f);
    const float at = std::round(layout.x_of(9000.0f));
    const auto seeks = inputs_of<SeekTo>(
        after_burst({motion(at, middle), button(true, at, middle), button(false, at, middle)}));
    ASSERT_EQ(seeks.size(), 1u);
    // Compared with no offset added: in the balls the plot's scene time already is the demo's
    // time.
    EXPECT_EQ(seeks.front().ms, static_cast<double>(layout.scene_ms_at(at))) << "the demo's time";
    EXPECT_LT(seeks.front().ms, 12000.0);

    // A scene with no tracks yet still draws its axis, and seeks on it.
    const tavolune::SceneKeys none;
    shown_keys_ = &none;
    // An empty SceneKeys: the axis alone still takes the click.
    EXPECT_EQ(inputs_of<SeekTo>(after_burst({motion(at, middle), button(true, at, middle),
                                             button(false, at, middle)}))
                  .size(),
              1u);

    // Putting the fractals back returns the view to their whole part.
    shown_keys_ = &keys_;
    shown_ms_ = 20000.0f;
    part_start_ms_ = scene_switch_ms;
    part_ms_ = fractals_length_ms;
    after_burst({motion(10.0f, 10.0f)});
    EXPECT_EQ(overlay_->time_view(), TimeView::whole(12000.0f, 18000.0f));
}

// The overlay with the beat grid, zoomed to six seconds, keys chosen, a loop and a waveform, over
// a flat picture. Written anew by a run with BRELVIK_WRITE_GOLDEN=1 after a change meant to
// change it.
const std::string timeline_golden =
    std::string(BRELVIK_SOURCE_DIR) + "/tests/golden/keys-timeline-960x540.png";

// A synthetic song: a beat's thump every 500 ms, decaying, over 4 minutes in 10 ms buckets.
music::Waveform synthetic_song() {
    // 24000 buckets of 10 ms make 240000 ms, four minutes, and i % 50 restarts every 50 buckets,
    // 500 ms. Loudness is 0.95 on the beat and decays toward 0.15; halfway between beats it is
    // 0.15 + 0.8·e^-2.5, about 0.216.
    music::Waveform song;
    song.bucket_ms = 10.0;
    for (int i = 0; i < 24000; ++i) {
        const float since_beat = static_cast<float>(i % 50) / 50.0f;
        const float loud = 0.15f + 0.8f * std::exp(-5.0f * since_beat);
        // low is the loudness negated and high nine tenths of it, so the two edges differ.
        song.low.push_back(-loud);
        song.high.push_back(loud * 0.9f);
    }
    return song;
}

TEST_F(KeysOverlayTest, TheTimelineWithItsGridZoomedAndKeysChosenLooksAsItsGolden) {
    // The player's tables are loaded through SDL for this context. glClearColor, glPixelStorei and
    // glReadPixels are fetched by name and cast to the types of the GL headers' declarations.
    gl::load_player_tables(sdl::gl_resolver());
    const auto clear_colour =
        reinterpret_cast<decltype(&::glClearColor)>(SDL_GL_GetProcAddress("glClearColor"));
    const auto pixel_store =
        reinterpret_cast<decltype(&::glPixelStorei)>(SDL_GL_GetProcAddress("glPixelStorei"));
    const auto read_pixels =
        reinterpret_cast<decltype(&::glReadPixels)>(SDL_GL_GetProcAddress("glReadPixels"));
    // A local that outlives every draw below that reads it through waveform_.
    const music::Waveform song = synthetic_song();
    waveform_ = &song;
    beat_ = keys_file::BeatGrid{120.0f, 12000.0f, 4};
    loop_ = LoopRegion{14000.0, 17000.0};
    selection_ = {{0, 1}, {0, 2}, {1, 1}};
    selected_ = KeyPlace{0, 1};
    // Shows 1000 to 7000, six seconds.
    overlay_->set_time_view({1000.0f, 7000.0f});
    // Three bytes a pixel with no row padding, which the pack alignment of 1 below ensures.
    std::vector<std::uint8_t> drawn(window_width * window_height * 3);
    {
        // Into a framebuffer of its own: a hidden window's pixels are nobody's.
        const gl_toolkit::Framebuffer target(window_width, window_height, 0);
        // Bound in its own block, so the framebuffer is gone once the pixels are read.
        target.bind();
        // A few frames, as the window draws them, so that the controls have been measured.
        for (int frame = 0; frame < 4; ++frame) {
            clear_colour(0.1f, 0.15f, 0.3f, 1.0f);
            gl::api.glClear(GL_COLOR_BUFFER_BIT);
            // Each frame is cleared to the same flat colour first, so only the last frame's
            // drawing is read.
            overlay_->draw(view());
        }
        // Rows are read tightly packed, so that they match the buffer's size exactly.
        pixel_store(GL_PACK_ALIGNMENT, 1);
        // glReadPixels returns the bottom row first.
        read_pixels(0, 0, window_width, window_height, GL_RGB, GL_UNSIGNED_BYTE, drawn.data());
    }
    // Top row first, as a picture file has it.
    std::vector<std::uint8_t> picture(drawn.size());
    const std::size_t row = window_width * 3;
    // Row y of the picture is drawn row height - 1 - y.
    for (int y = 0; y < window_height; ++y)
        std::copy_n(drawn.begin() + static_cast<std::ptrdiff_t>((window_height - 1 - y) * row), row,
                    picture.begin() + static_cast<std::ptrdiff_t>(y * row));
    // Encodes only when needed: when the golden is written, or when a failure writes what was
    // seen.
    const auto encoded = [&] {
        const auto png = picture_files::encode_png(window_width, window_height, picture);
        return std::string(png.begin(), png.end());
    };
    // With the variable set, the golden is rewritten first, and the comparison then runs against
    // what was just written.
    if (std::getenv("BRELVIK_WRITE_GOLDEN") != nullptr)
        testing::write_file(timeline_golden, encoded());
    int width = 0;
    int height = 0;
    const auto golden = testing::read_png(timeline_golden, width, height);
    ASSERT_EQ(width, window_width);
    ASSERT_EQ(height, window_height);
    // llvmpipe draws the same pixels on every run here; another rasteriser's edges may differ a
    // little: at most 0.01 % of the pixels off by more than 24 in a channel.
    const double share = testing::compare_rgb(picture, golden, 24).share_differing;
    if (share > 0.0001) {
        // The picture seen is written to the test's temporary directory, so it can be set beside
        // the golden.
        const std::string seen = ::testing::TempDir() + "keys-timeline-seen.png";
        testing::write_file(seen, encoded());
        ADD_FAILURE() << "the timeline differs from " << timeline_golden << ": see " << seen
                      << ", share " << share;
    }
}

}  // namespace
}  // namespace brelvik::preview
