// The keys overlay fed SDL's events in bursts, as a slow frame collects them: each burst's presses,
// moves and releases come out as the edits the pointer meant.
#include "preview/keys_overlay.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "gl/player_functions.hpp"
#include "support/demo_harness.hpp"
#include "tavolune/fractals_keys.hpp"

namespace brelvik::preview {
namespace {

constexpr int window_width = 960;
constexpr int window_height = 540;

// A hidden SDL window with a GL context on the tests' X display, the overlay's home.
class KeysOverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("DISPLAY", testing::shared_x_session().display().c_str(), 1);
        ::setenv("SDL_VIDEODRIVER", "x11", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        window_ = SDL_CreateWindow("keys overlay test", 0, 0, window_width, window_height,
                                   SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        context_ = SDL_GL_CreateContext(window_);
        ASSERT_NE(context_, nullptr) << SDL_GetError();
        overlay_ = std::make_unique<KeysOverlay>(window_);
    }
    void TearDown() override {
        overlay_.reset();
        if (context_ != nullptr) SDL_GL_DeleteContext(context_);
        if (window_ != nullptr) SDL_DestroyWindow(window_);
        SDL_Quit();
    }

    // The events of one slow frame, then frames until the overlay has settled them.
    std::vector<PreviewInput> after_burst(const std::vector<SDL_Event>& burst) {
        for (const SDL_Event& event : burst) overlay_->take(event);
        for (int frame = 0; frame < 10; ++frame) {
            overlay_->draw(KeysView{keys_, 20000.0f, std::nullopt, {}, false, false});
            if (!overlay_->wants_frame()) break;
        }
        return overlay_->take_inputs();
    }

    const tavolune::FractalsKeys keys_ = tavolune::FractalsKeys::built_in();
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    std::unique_ptr<KeysOverlay> overlay_;
};

SDL_Event motion(float x, float y) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = static_cast<int>(x);
    event.motion.y = static_cast<int>(y);
    return event;
}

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

struct BurstCase {
    const char* what;
    // The pointer's way from the key, one burst per element.
    std::vector<std::vector<SDL_Event>> bursts;
    bool moved;
    // Where the pointer was let go, from the key.
    float dx = -20.0f;
    float dy = -10.0f;
};

TEST_F(KeysOverlayTest, ADragEndsWhereThePointerWasLetGoHoweverItsEventsWereGrouped) {
    after_burst({motion(10.0f, 10.0f)});
    const KeysPlot plot(window_width, window_height, keys_);
    const KeyMark mark = plot.marks(0)[1];
    const float x = static_cast<float>(static_cast<int>(mark.x));
    const float y = static_cast<float>(static_cast<int>(mark.y));
    const float to_x = x - 20.0f;
    const float to_y = y - 10.0f;
    const BurstCase cases[] = {
        {"each event in a frame of its own",
         {{motion(x, y)}, {button(true, x, y)}, {motion(x - 10.0f, y - 5.0f)},
          {motion(to_x, to_y)}, {button(false, to_x, to_y)}},
         true},
        {"the press, the moves and the release in one frame",
         {{motion(x, y), button(true, x, y), motion(x - 10.0f, y - 5.0f), motion(to_x, to_y),
           button(false, to_x, to_y)}},
         true},
        {"the press in one frame, the moves and the release in the next",
         {{motion(x, y), button(true, x, y)},
          {motion(x - 10.0f, y - 5.0f), motion(to_x, to_y), button(false, to_x, to_y)}},
         true},
        {"a click on the key in one frame", {{motion(x, y), button(true, x, y), button(false, x, y)}},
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
        EXPECT_EQ(moves.back().key, (KeyPlace{0, 1}));
        // A way the pointer did not go keeps the key's own number.
        const tavolune::Key& key = keys_.tracks[0].keys[1];
        EXPECT_EQ(moves.back().time,
                  c.dx == 0.0f ? key.time : plot.key_time_at(mark, mark.x + c.dx));
        EXPECT_EQ(moves.back().value, c.dy == 0.0f ? key.value : plot.value_at_y(0, mark.y + c.dy));
        EXPECT_EQ(ended, 1);
    }
}

TEST_F(KeysOverlayTest, AQuickPressOffTheKeysAddsOneFromTheSecondClickOn) {
    after_burst({motion(10.0f, 10.0f)});
    const KeysPlot plot(window_width, window_height, keys_);
    // A place on phoenixXunit's row well off its key.
    constexpr std::size_t track = 2;
    const PlotArea row = plot.row(track);
    const float y = std::round(row.y + row.height / 2.0f);
    float x = std::round(row.x + row.width / 4.0f);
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
                EXPECT_EQ(add->time, plot.track_input_at(track, plot.scene_ms_at(x)));
            }
            if (const auto* select = std::get_if<SelectKey>(edit))
                unselected += select->key ? 0 : 1;
        }
        EXPECT_EQ(added, c.adds ? 1 : 0);
        EXPECT_EQ(unselected, c.adds ? 0 : 1);
    }
}

}  // namespace
}  // namespace brelvik::preview
