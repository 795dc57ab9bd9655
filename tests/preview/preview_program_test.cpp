// The real brelvik-preview under Xvfb and a window manager: its picture, its keys, live reload,
// ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <regex>
#include <thread>
#include <utility>
#include <vector>

#include "keys_file/keys_file.hpp"
#include "keys_file/track_rules.hpp"
#include "picture_files/png_file.hpp"
#include "preview/keys_plot.hpp"
#include "support/demo_harness.hpp"
#include "support/image_compare.hpp"
#include "support/png_reading.hpp"

namespace brelvik::preview {
namespace {

using namespace std::chrono_literals;
using testing::ChildProcess;
using testing::eventually;

// A window picture within this mean difference of the capture's still shows the same moment: the
// same time differs by about 2.5 (the window's picture is scaled down from 1920 x 1080, the
// capture's drawn at the size), a second away by about 40.
constexpr double same_picture = 8.0;

// Small enough that the window manager leaves the decorated window whole on the test screen.
constexpr int window_width = 960;
// 960 x 540 has the 1920 x 1080 picture's shape at half the size, so the window shows the picture
// with no bars and its pixels can be set beside a capture drawn at the same size.
constexpr int window_height = 540;
// Given to --size both for the preview's window and for the capture's stills.
const std::string window_size = std::to_string(window_width) + "x" + std::to_string(window_height);

// Runs the built preview as a child on the shared X display and watches it only from outside:
// xdotool finds its window by process and types into it, xprop reads its title, and xwd with
// ffmpeg reads its pixels. start must succeed before title, keys, window_picture or shows are
// used, since they all name window_.
class PreviewProgramTest : public ::testing::Test {
protected:
    // The X session is shared by the tests and is not owned here.
    void SetUp() override { x_ = &testing::shared_x_session(); }

    // The preview in the scratch folder on the tests' display; a window has the tests' size unless
    // the options give one, the watch the screen's.
    std::unique_ptr<ChildProcess> launch(const std::vector<std::string>& options,
                                         const testing::ScratchDirectory* folder = nullptr) const {
        std::vector<std::string> command = {BRELVIK_PREVIEW};
        const auto given = [&](const char* option) {
            return std::find(options.begin(), options.end(), option) != options.end();
        };
        // The tests' size is added only when neither --watch nor --size is given, since --watch
        // refuses --size and a second --size is refused as given twice.
        if (!given("--watch") && !given("--size"))
            command.insert(command.end(), {"--size", window_size});
        command.insert(command.end(), options.begin(), options.end());
        // DISPLAY points at the tests' server, WAYLAND_DISPLAY is emptied and SDL is told to use
        // X11, so that the window appears where xdotool and xwd look. The working folder is the
        // given one or the scratch one, and the preview names its shaders relative to it.
        return std::make_unique<ChildProcess>(
            command,
            std::map<std::string, std::string>{
                {"DISPLAY", x_->display()}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", "x11"}},
            (folder != nullptr ? *folder : scratch_).path().string());
    }

    // Waits first for a window belonging to the child's process, then for a title holding " s — ",
    // its time in seconds, so that every test starts from a preview whose title already tells its
    // state.
    void start(const std::vector<std::string>& options) {
        preview_ = launch(options);
        ASSERT_TRUE(eventually(
            [&] {
                const auto found =
                    x_->run("xdotool search --pid " + std::to_string(preview_->pid()));
                if (found.status != 0 || found.output.empty()) return false;
                // xdotool prints one window id per line, and the first is kept.
                window_ = found.output.substr(0, found.output.find('\n'));
                return true;
            },
            30s))
            << preview_->output();
        ASSERT_TRUE(eventually([&] { return title().find(" s — ") != std::string::npos; }, 30s))
            << title() << "\n"
            << preview_->output();
    }

    // xprop prints the property's name followed by its text in double quotes. The text between the
    // first and last quote is returned, or the whole output when there are not two quotes, so that
    // a failure shows what xprop said. The UTF-8 locale keeps the title's dashes and × as plain
    // text.
    std::string title() const {
        const std::string property =
            x_->run("LC_ALL=C.UTF-8 xprop -id " + window_ + " _NET_WM_NAME").output;
        const auto open = property.find('"');
        const auto close = property.rfind('"');
        if (open == std::string::npos || close == open) return property;
        return property.substr(open + 1, close - open - 1);
    }

    // A title changes some time after the key that changes it, so each expected title is polled
    // for up to 10 s.
    bool title_is(const std::string& expected) const {
        return eventually([&] { return title() == expected; }, 10s);
    }

    // Names are xdotool key names separated by spaces, with modifiers joined by +. They are typed
    // 50 ms apart after the window is raised and focused.
    void keys(const std::string& names) const {
        // Through XTEST to the focused window, as a person types.
        ASSERT_EQ(
            x_->run("xdotool windowactivate --sync " + window_ + " key --delay 50 " + names).status,
            0);
    }

    // The window's client area as RGB, top row first.
    std::vector<std::uint8_t> window_picture() const {
        // The dump goes through files in the scratch folder and is converted by ffmpeg to raw
        // rgb24: width x height x 3 bytes with no header.
        const auto shot = scratch_.path() / "window.xwd";
        const auto raw = scratch_.path() / "window.rgb";
        x_->run("xwd -silent -id " + window_ + " -out " + shot.string());
        testing::run_command("ffmpeg -loglevel error -y -i " + shot.string() +
                             " -f rawvideo -pix_fmt rgb24 " + raw.string());
        const std::string bytes = testing::read_file(raw);
        return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    }

    // Runs the capture in the scratch folder at the given ms and the tests' window size, so that
    // its pixels line up one for one with window_picture's. The size read from the PNG is dropped.
    std::vector<std::uint8_t> capture_still(int at_ms) const {
        const auto path = scratch_.path() / ("still-" + std::to_string(at_ms) + ".png");
        const auto result = testing::run_command(
            "cd " + scratch_.path().string() + " && " + BRELVIK_CAPTURE + " --at " +
            std::to_string(at_ms) + " --size " + window_size + " --out " + path.string() + " 2>&1");
        EXPECT_EQ(result.status, 0) << result.output;
        int width = 0;
        int height = 0;
        return testing::read_png(path.string(), width, height);
    }

    // Polls for 5 s, since a seek or reload shows up a few frames later. A picture of another size
    // never matches.
    bool shows(const std::vector<std::uint8_t>& still) const {
        return eventually(
            [&] {
                const auto picture = window_picture();
                return picture.size() == still.size() &&
                       testing::mean_difference(picture, still) < same_picture;
            },
            5s);
    }

    testing::XSession* x_ = nullptr;
    testing::ScratchDirectory scratch_;
    std::unique_ptr<ChildProcess> preview_;
    // The X window id as xdotool printed it, used in every later xdotool, xprop, xwd and wmctrl
    // command.
    std::string window_;
};

// --version prints one line with the program's name and the build's version and exits with status
// 0, even when other options come before it.
TEST(ToolVersions, EachToolTellsTheReleasesVersionAndDoesNothingElse) {
    for (const auto& [program, name] : {std::pair{BRELVIK_PREVIEW, "brelvik-preview"},
                                        std::pair{BRELVIK_CAPTURE, "brelvik-capture"}}) {
        for (const std::string arguments : {" --version", " --at 5 --version"}) {
            const auto result = testing::run_command(std::string(program) + arguments);
            EXPECT_EQ(result.status, 0) << name << arguments;
            EXPECT_EQ(result.output, std::string(name) + " " + BRELVIK_VERSION + "\n") << arguments;
        }
    }
}

// Both stills are captured before the preview starts. The window at 19 s must match the 19 s still
// and not the 20 s one, which shows the tolerance can tell them apart, and then Right must move
// the paused preview exactly one second.
TEST_F(PreviewProgramTest, APausedPictureMatchesTheCaptureAndAKeySeekMovesIt) {
    const auto at_19000 = capture_still(19000);
    const auto at_20000 = capture_still(20000);
    start({"--at", "19000"});
    EXPECT_TRUE(shows(at_19000));
    EXPECT_GT(testing::mean_difference(window_picture(), at_20000), same_picture)
        << "the tolerance tells a second apart";
    keys("Right");
    EXPECT_TRUE(title_is("Brelvik preview — 20.000 s — fractals — paused"));
    EXPECT_TRUE(shows(at_20000));
    keys("Escape");
    EXPECT_EQ(preview_->wait_for_exit(20s), 0) << preview_->output();
}

TEST_F(PreviewProgramTest, KeysSeekStepChangeSpeedAndPlay) {
    // Off the 60 Hz grid at first: frame steps land on the capture's frames whatever the start.
    start({"--at", "20005"});
    // Each row's keys, then the title they must lead to, from the row before.
    const std::vector<std::pair<std::string, std::string>> steps = {
        {"", "Brelvik preview — 20.005 s — fractals — paused"},
        {"Right Right Right", "Brelvik preview — 23.005 s — fractals — paused"},
        {"shift+Right", "Brelvik preview — 23.017 s — fractals — paused"},
        {"shift+Left Left", "Brelvik preview — 22.000 s — fractals — paused"},
        {"Right Right Right Right Right Right Right Right",
         "Brelvik preview — 29.999 s — fractals — paused"},
        {"shift+Left", "Brelvik preview — 29.983 s — fractals — paused"},
        {"shift+Right", "Brelvik preview — 29.983 s — fractals — paused"},
        {"Home", "Brelvik preview — 0.000 s — balls — paused"},
        {"2", "Brelvik preview — 12.000 s — fractals — paused"},
        {"1", "Brelvik preview — 0.000 s — balls — paused"},
        {"Up Up Up Down", "Brelvik preview — 0.000 s — balls — paused — 2×"},
    };
    // Each title is waited for before the next keys are sent, so every row starts from the state
    // the row before it left.
    for (const auto& [names, expected] : steps) {
        if (!names.empty()) keys(names);
        EXPECT_TRUE(title_is(expected)) << "after " << names << ": " << title();
    }
    // Space starts playing and keeps the 2× speed that was set while paused.
    keys("space");
    EXPECT_TRUE(
        eventually([&] { return title().find(" — playing — 2×") != std::string::npos; }, 10s))
        << title();
    // Q ends the preview with status 0, as Escape does in the other tests.
    keys("q");
    EXPECT_EQ(preview_->wait_for_exit(20s), 0) << preview_->output();
}

// A shader changed on disk is rebuilt while the preview runs. A flat green one replaces the
// picture at once and is logged as reloaded. A broken one is reported with its build log and in
// the title, while the green picture stays. Writing the original text back brings back the
// capture's picture.
TEST_F(PreviewProgramTest, ASavedShaderIsOnScreenAtOnceAndABrokenOneKeepsTheLastGoodPicture) {
    const auto original = capture_still(20000);
    start({"--at", "20000"});
    ASSERT_TRUE(shows(original));
    const auto fractals = scratch_.shader("tav-fractals.frag");
    const std::string original_text = testing::read_file(fractals);

    // Written aside and renamed over the old file, as many editors save.
    const auto aside = scratch_.shader(".tav-fractals.frag.new");
    testing::write_file(aside,
                        "#version 330\nout vec4 colour;\n"
                        "void main() { colour = vec4(0.0, 1.0, 0.0, 1.0); }\n");
    std::filesystem::rename(aside, fractals);
    // The flat shader's colour at the full window size: every third byte, the green channel, is
    // 255 and the rest are 0.
    const std::vector<std::uint8_t> green = [] {
        std::vector<std::uint8_t> rgb(window_width * window_height * 3, 0);
        for (std::size_t i = 1; i < rgb.size(); i += 3) rgb[i] = 255;
        return rgb;
    }();
    // A flat colour is the same at any scale, so exact equality is required.
    EXPECT_TRUE(eventually([&] { return window_picture() == green; }, 2s));
    EXPECT_TRUE(eventually(
        [&] {
            return preview_->output().find("reloaded tav-fractals.frag: built in ") !=
                   std::string::npos;
        },
        2s))
        << preview_->output();

    // Written in place, broken.
    testing::write_file(fractals, "#version 330\nvoid main() { broken\n");
    // The error names the shader by its path from the working folder and quotes the build log.
    EXPECT_TRUE(eventually(
        [&] {
            return preview_->output().find(
                       "brelvik-preview: cannot build the program of "
                       "./src/tavolune/shaders/tav-fractals.frag: \"0:2(") != std::string::npos;
        },
        5s))
        << preview_->output();
    EXPECT_TRUE(title_is(
        "Brelvik preview — 20.000 s — fractals — paused — tav-fractals.frag does not build"));
    // A shader that does not build leaves the preview running.
    EXPECT_TRUE(preview_->running());
    // The last good picture stays, the error panel over its top: the rows below it are the green
    // picture's, the top row is the panel's.
    const std::size_t row = window_width * 3;
    // True when the second half of the bytes, the window's lower 270 rows, is all green.
    const auto lower_half_green = [&](const std::vector<std::uint8_t>& picture) {
        return picture.size() == green.size() &&
               std::equal(picture.begin() + static_cast<std::ptrdiff_t>(green.size() / 2),
                          picture.end(),
                          green.begin() + static_cast<std::ptrdiff_t>(green.size() / 2));
    };
    std::vector<std::uint8_t> broken_shown;
    // The panel shows as a top row that differs from green, while the lower half is still the last
    // good picture.
    EXPECT_TRUE(eventually(
        [&] {
            broken_shown = window_picture();
            return lower_half_green(broken_shown) &&
                   !std::equal(broken_shown.begin(),
                               broken_shown.begin() + static_cast<std::ptrdiff_t>(row),
                               green.begin());
        },
        5s));
    // With the key list and the frame figures shown too, S writes the picture alone.
    keys("F1 h");
    // With F1 and H the key list and frame figures change the lower half as well.
    EXPECT_TRUE(eventually([&] { return !lower_half_green(window_picture()); }, 5s));
    // With no --stills the still is written to the working folder, here the scratch one, and named
    // by its ms.
    keys("s");
    EXPECT_TRUE(eventually(
        [&] { return preview_->output().find("brelvik-20000.png") != std::string::npos; }, 20s))
        << preview_->output();
    int still_width = 0;
    int still_height = 0;
    const auto still = testing::read_png((scratch_.path() / "brelvik-20000.png").string(),
                                         still_width, still_height);
    // The counter in the lambda walks the channels in order, so every byte must be 255 for green
    // and 0 for red and blue. This means no panel, list or figures appear in the still.
    EXPECT_TRUE(std::all_of(still.begin(), still.end(), [i = 0](std::uint8_t value) mutable {
        return value == ((i++ % 3) == 1 ? 255 : 0);
    })) << "the still is the green picture alone";
    // Pressed again, F1 and H hide both, and the lower half is green again.
    keys("F1 h");
    EXPECT_TRUE(eventually([&] { return lower_half_green(window_picture()); }, 5s));

    // The original text builds again: the picture becomes the capture's once more and the title
    // loses its error.
    testing::write_file(fractals, original_text);
    EXPECT_TRUE(shows(original));
    EXPECT_TRUE(title_is("Brelvik preview — 20.000 s — fractals — paused"));
    keys("Escape");
    EXPECT_EQ(preview_->wait_for_exit(20s), 0) << preview_->output();
}

// The overlay's golden picture over a flat scene: 960 x 540, paused at 20 s. Written anew by a run
// with BRELVIK_WRITE_GOLDEN=1, after a change meant to change the overlay.
const std::string overlay_golden =
    std::string(BRELVIK_SOURCE_DIR) + "/tests/golden/keys-overlay-960x540.png";
// llvmpipe draws the same pixels on every run here; the tolerance leaves room for another
// rasteriser's edges of lines: at most 0.01 % of the pixels (52) off by more than 24 in a channel.
// A changed sentence of the help text moves about 400.
constexpr double overlay_tolerance = 0.0001;

// With the overlay shown, the test compares it to a golden picture and checks that hiding it
// restores the plain picture. It then seeks by a click on the time axis, writes a still, drags and
// double-clicks keys in the fractals' keys file, undoes each with Ctrl+Z, and finally drags a key
// of the balls' own track into the balls' keys file.
TEST_F(PreviewProgramTest, KShowsTheKeysOverlayItsAxisSeeksADragEditsTheFileAndKHidesIt) {
    // A flat fractals scene, so that the picture under the overlay is known and the golden small.
    testing::write_file(scratch_.shader("tav-fractals.frag"),
                        "#version 330\nout vec4 colour;\n"
                        "void main() { colour = vec4(0.1, 0.15, 0.3, 1.0); }\n");
    // A maker's uniform of the balls, with a track of two keys, for the overlay in the balls.
    const auto balls_shader = scratch_.shader("tav-balls.frag");
    // A glow uniform is added right after blendunit's line, so that the balls shader declares a
    // uniform that the keys file below can give a track.
    std::string balls_text = testing::read_file(balls_shader);
    const std::string anchor = "uniform float blendunit = 1.0;\n";
    ASSERT_NE(balls_text.find(anchor), std::string::npos);
    balls_text.insert(balls_text.find(anchor) + anchor.size(), "uniform float glow = 0.5;\n");
    testing::write_file(balls_shader, balls_text);
    const auto balls_keys_path = scratch_.shader("tav-balls.keys");
    // glow goes linearly from 0.5 at 0 ms to 0.8 at 3000 ms, then holds.
    testing::write_file(balls_keys_path,
                        "{\n  \"version\": 2,\n  \"tracks\": {\n    \"glow\": {\n"
                        "      \"input\": \"time\",\n      \"keys\": [\n"
                        "        {\"time\": 0, \"value\": 0.5, \"curve\": \"linear\"},\n"
                        "        {\"time\": 3000, \"value\": 0.8, \"curve\": \"hold\"}\n"
                        "      ]\n    }\n  }\n}\n");
    start({"--at", "20000"});
    std::vector<std::uint8_t> plain;
    // Waits for the plain picture: the full window size, a blue value above 50 (0.3 of full is
    // about 77), and every pixel equal to the first. Together these show the flat scene is drawn.
    ASSERT_TRUE(eventually(
        [&] {
            plain = window_picture();
            if (plain.size() != window_width * window_height * 3u || plain[2] < 50) return false;
            for (std::size_t i = 3; i < plain.size(); ++i) {
                if (plain[i] != plain[i % 3]) return false;
            }
            return true;
        },
        10s));

    keys("k");
    std::vector<std::uint8_t> shown;
    ASSERT_TRUE(eventually(
        [&] {
            shown = window_picture();
            return shown.size() == plain.size() && shown != plain;
        },
        10s));
    // With BRELVIK_WRITE_GOLDEN set, the shown picture becomes the golden one before the
    // comparison, which then passes by construction.
    if (std::getenv("BRELVIK_WRITE_GOLDEN") != nullptr) {
        testing::write_file(overlay_golden, [&] {
            const auto png = picture_files::encode_png(window_width, window_height, shown);
            return std::string(png.begin(), png.end());
        }());
    }
    int width = 0;
    int height = 0;
    const auto golden = testing::read_png(overlay_golden, width, height);
    ASSERT_EQ(width, window_width);
    ASSERT_EQ(height, window_height);
    // compare_rgb counts pixels with any channel off by more than 24, and their share is held to
    // overlay_tolerance. Each poll reads the window anew into shown, which the failure branch
    // below writes out.
    const auto matches_golden = [&] {
        shown = window_picture();
        return shown.size() == golden.size() &&
               testing::compare_rgb(shown, golden, 24).share_differing <= overlay_tolerance;
    };
    // On failure the last picture seen is written as a PNG in the scratch folder and named in the
    // message, along with its share.
    if (!eventually(matches_golden, 5s)) {
        const auto seen = scratch_.path() / "keys-overlay-seen.png";
        const auto png = picture_files::encode_png(window_width, window_height, shown);
        testing::write_file(seen, std::string(png.begin(), png.end()));
        ADD_FAILURE() << "the overlay differs from " << overlay_golden << ": see " << seen
                      << ", share " << testing::compare_rgb(shown, golden, 24).share_differing;
    }

    // Hidden again, the window must equal the plain picture exactly, so the overlay leaves nothing
    // behind.
    keys("k");
    EXPECT_TRUE(eventually([&] { return window_picture() == plain; }, 5s))
        << "hidden, the picture is the plain one again";

    // A click on the axis under 15 s: the title says the whole millisecond under the pixel.
    keys("k");
    ASSERT_TRUE(eventually([&] { return window_picture() != plain; }, 5s));
    // The test's own KeysPlot, made for the window size and the built-in fractals keys, gives the
    // positions the overlay uses, so that a pixel can be named by its time.
    const KeysPlot plot(window_width, window_height, tavolune::FractalsKeys::built_in());
    // x is the column nearest 3000 ms into the scene, and y is the middle of the axis strip.
    const int x = static_cast<int>(std::lround(plot.x_of(3000.0f)));
    const int y = static_cast<int>(plot.axis().y + plot.axis().height / 2.0f);
    const float scene_ms = plot.scene_ms_at(static_cast<float>(x));
    // The tolerance is one column's worth of the fractals' 18000 ms, from 12 s to 30 s, spread
    // across the axis width.
    ASSERT_NEAR(scene_ms, 3000.0f, 18000.0f / plot.axis().width);
    ASSERT_EQ(x_->run("xdotool mousemove --window " + window_ + " " + std::to_string(x) + " " +
                      std::to_string(y) + " sleep 0.2 click 1")
                  .status,
              0);
    // The demo time is 12000 ms plus the scene time, with its fraction cut off: 3000.4 ms into the
    // scene gives 15000, titled "15.000 s".
    const auto whole = static_cast<int>(12000.0f + scene_ms);
    char expected[96];
    std::snprintf(expected, sizeof expected, "Brelvik preview — %d.%03d s — fractals — paused",
                  whole / 1000, whole % 1000);
    EXPECT_TRUE(title_is(expected)) << title();

    // S with the overlay shown writes the capture's still: the picture alone.
    keys("s");
    // The still's name carries the same whole ms as the title.
    const std::string still = "brelvik-" + std::to_string(whole) + ".png";
    ASSERT_TRUE(
        eventually([&] { return preview_->output().find(still) != std::string::npos; }, 20s))
        << preview_->output();
    const auto captured = scratch_.path() / "captured.png";
    // The capture at that ms, with its own defaults, must give the same bytes as the preview's
    // still.
    const auto capture = testing::run_command("cd " + scratch_.path().string() + " && " +
                                              BRELVIK_CAPTURE + " --at " + std::to_string(whole) +
                                              " --out " + captured.string() + " 2>&1");
    ASSERT_EQ(capture.status, 0) << capture.output;
    EXPECT_TRUE(testing::read_file(scratch_.path() / still) == testing::read_file(captured));

    // juliaXunit's key at 2500 ms dragged 20 pixels left and 10 up: the file is written anew with
    // the key where the pointer left it, and Ctrl+Z gives the file its bytes back.
    const auto keys_path = scratch_.shader("tav-fractals.keys");
    const std::string original = testing::read_file(keys_path);
    // The second mark of track 0, in window pixels; the drag starts at its position rounded to
    // whole pixels.
    const KeyMark mark = plot.marks(0)[1];
    const int from_x = static_cast<int>(std::lround(mark.x));
    const int from_y = static_cast<int>(std::lround(mark.y));
    // Builds an xdotool step that moves the pointer to the mark plus dx, dy in window coordinates
    // and then waits 0.2 s.
    const auto at = [&](int dx, int dy) {
        return " mousemove --window " + window_ + " " + std::to_string(from_x + dx) + " " +
               std::to_string(from_y + dy) + " sleep 0.2";
    };
    // The button is pressed on the mark, the pointer moves in two steps to 20 left and 10 up, and
    // the button is released there. The pauses let the preview see each motion.
    ASSERT_EQ(x_->run("xdotool" + at(0, 0) + " mousedown 1 sleep 0.2" + at(-10, -5) + at(-20, -10) +
                      " mouseup 1")
                  .status,
              0);
    // Expected result: the built-in keys with only that one key changed, to the time and value
    // KeysPlot reads at the release point.
    tavolune::FractalsKeys expected_keys = tavolune::FractalsKeys::built_in();
    expected_keys.tracks[0].keys[1].time = plot.key_time_at(mark, mark.x - 20.0f);
    expected_keys.tracks[0].keys[1].value = plot.value_at_y(0, mark.y - 10.0f);
    // The key must move more than 400 ms earlier and above 0.686, so that an unchanged key cannot
    // pass.
    ASSERT_LT(expected_keys.tracks[0].keys[1].time, 2500.0f - 400.0f);
    ASSERT_GT(expected_keys.tracks[0].keys[1].value, 0.186f + 0.5f);
    // The file is parsed rather than compared as text, and it is polled until it holds exactly the
    // expected keys.
    EXPECT_TRUE(eventually(
        [&] {
            const auto read = keys_file::parse_keys(testing::read_file(keys_path));
            const auto* keys = std::get_if<tavolune::FractalsKeys>(&read);
            return keys != nullptr && *keys == expected_keys;
        },
        5s))
        << testing::read_file(keys_path);
    // A press on a key edits it and does not also seek: the title still holds the time of the
    // earlier click.
    EXPECT_EQ(title(), expected) << "the drag across the picture did not act too";
    // One Ctrl+Z gives the file back byte for byte, not just the same keys.
    keys("ctrl+z");
    EXPECT_TRUE(eventually([&] { return testing::read_file(keys_path) == original; }, 5s))
        << testing::read_file(keys_path);

    // A double click on phoenixXunit's row, off its one key, adds a key there.
    const int add_x = static_cast<int>(std::lround(plot.x_of(9000.0f)));
    // A third of the way down track 2's row, at the column 9000 ms into the scene.
    const int add_y = static_cast<int>(std::lround(plot.row(2).y + plot.row(2).height / 3.0f));
    // Two clicks 60 ms apart, after the pointer has rested on the row.
    ASSERT_EQ(x_->run("xdotool mousemove --window " + window_ + " " + std::to_string(add_x) + " " +
                      std::to_string(add_y) + " sleep 0.2 click --repeat 2 --delay 60 1")
                  .status,
              0);
    // The new key must become the second key of track 2, at the ms under the clicked column as
    // scene_ms_at gives it.
    EXPECT_TRUE(eventually(
        [&] {
            const auto read = keys_file::parse_keys(testing::read_file(keys_path));
            const auto* keys = std::get_if<tavolune::FractalsKeys>(&read);
            return keys != nullptr && keys->tracks[2].keys.size() == 2 &&
                   keys->tracks[2].keys[1].time == plot.scene_ms_at(static_cast<float>(add_x));
        },
        5s))
        << testing::read_file(keys_path);
    // Once undone, the file has its original bytes again.
    keys("ctrl+z");
    EXPECT_TRUE(eventually([&] { return testing::read_file(keys_path) == original; }, 5s))
        << testing::read_file(keys_path);

    // Home: under the playhead the balls, whose glow key at 3 s is dragged on their 12 seconds
    // into their own file, the fractals' left as they are; Ctrl+Z gives the file its bytes back.
    keys("Home");
    // Home puts the playhead at 0 ms, in the balls scene, so edits from here go to the balls'
    // keys.
    ASSERT_TRUE(eventually([&] { return title().find(" — balls — ") != std::string::npos; }, 5s))
        << title();
    // The balls' track rules come from the edited shader text, which declares glow, and the keys
    // file is read with those rules.
    const keys_file::TrackRules balls_rules =
        keys_file::TrackRules::of(tavolune::KeysScene::balls, &balls_text);
    const std::string balls_original = testing::read_file(balls_keys_path);
    const auto balls_read = keys_file::parse_keys(balls_original, balls_rules);
    ASSERT_TRUE(std::holds_alternative<tavolune::SceneKeys>(balls_read));
    const tavolune::SceneKeys balls_keys = std::get<tavolune::SceneKeys>(balls_read);
    // This plot spans the balls' whole scene, 0 to 12000 ms.
    const KeysPlot balls_plot(window_width, window_height, balls_keys, std::nullopt,
                              TimeView::whole(0.0f, 12000.0f));
    // Glow's second key, at 3000 ms and 0.8, is dragged 30 columns right and 10 rows down.
    const KeyMark balls_mark = balls_plot.marks(0)[1];
    const int balls_x = static_cast<int>(std::lround(balls_mark.x));
    const int balls_y = static_cast<int>(std::lround(balls_mark.y));
    const auto balls_at = [&](int dx, int dy) {
        return " mousemove --window " + window_ + " " + std::to_string(balls_x + dx) + " " +
               std::to_string(balls_y + dy) + " sleep 0.2";
    };
    ASSERT_EQ(x_->run("xdotool" + balls_at(0, 0) + " mousedown 1 sleep 0.2" + balls_at(15, 5) +
                      balls_at(30, 10) + " mouseup 1")
                  .status,
              0);
    tavolune::SceneKeys balls_expected = balls_keys;
    balls_expected.tracks[0].keys[1].time =
        balls_plot.key_time_at(balls_mark, balls_mark.x + 30.0f);
    balls_expected.tracks[0].keys[1].value = balls_plot.value_at_y(0, balls_mark.y + 10.0f);
    // More than 200 ms later, so that an unmoved key fails.
    ASSERT_GT(balls_expected.tracks[0].keys[1].time, 3000.0f + 200.0f);
    EXPECT_TRUE(eventually(
        [&] {
            const auto read =
                keys_file::parse_keys(testing::read_file(balls_keys_path), balls_rules);
            const auto* keys = std::get_if<tavolune::SceneKeys>(&read);
            return keys != nullptr && *keys == balls_expected;
        },
        5s))
        << testing::read_file(balls_keys_path);
    // The fractals' keys file keeps its bytes: the drag went only to the balls' file.
    EXPECT_EQ(testing::read_file(keys_path), original);
    keys("ctrl+z");
    EXPECT_TRUE(
        eventually([&] { return testing::read_file(balls_keys_path) == balls_original; }, 5s))
        << testing::read_file(balls_keys_path);
    keys("Escape");
    EXPECT_EQ(preview_->wait_for_exit(20s), 0) << preview_->output();
}

// At 640 x 480 the picture fits the width: 640 * 1080 / 1920 = 360 rows, leaving (480 - 360) / 2 =
// 60 rows of bar above. So rows 0 to 59 and 420 to 479 are black, and rows 60 to 419 hold the
// picture.
TEST_F(PreviewProgramTest, TheWindowsCloseRequestEndsItWithStatusZero) {
    start({"--at", "6000", "--size", "640x480"});
    // A window of another shape: the picture keeps its own, with bars above and below.
    const auto size = x_->run("xwininfo -id " + window_).output;
    EXPECT_NE(size.find("Width: 640"), std::string::npos) << size;
    EXPECT_NE(size.find("Height: 480"), std::string::npos) << size;
    std::vector<std::uint8_t> picture;
    // True when all 640 pixels of the row are 0 in every channel.
    const auto row_is_black = [&](int row) {
        return std::all_of(picture.begin() + row * 640 * 3, picture.begin() + (row + 1) * 640 * 3,
                           [](std::uint8_t channel) { return channel == 0; });
    };
    ASSERT_TRUE(eventually(
        [&] {
            picture = window_picture();
            // Waits until the middle row is drawn, so that a black window before the first frame
            // is not read as bars.
            return picture.size() == 640u * 480u * 3u && !row_is_black(240);
        },
        10s));
    EXPECT_TRUE(row_is_black(0) && row_is_black(59) && row_is_black(420) && row_is_black(479));
    EXPECT_FALSE(row_is_black(60) || row_is_black(240) || row_is_black(419));
    // wmctrl -c asks the window manager to close the window, as its close button does, and the
    // preview must then end with status 0.
    ASSERT_EQ(x_->run("wmctrl -i -c " + window_).status, 0);
    EXPECT_EQ(preview_->wait_for_exit(20s), 0) << preview_->output();
}

// With --stills the still goes into that folder and its path is printed. Byte for byte it must be
// the capture's at 20000 ms with the capture's defaults.
TEST_F(PreviewProgramTest, SWhilePausedWritesTheCapturesStill) {
    const auto stills = scratch_.path() / "stills";
    std::filesystem::create_directories(stills);
    start({"--at", "20000", "--stills", stills.string()});
    keys("s");
    const auto written = stills / "brelvik-20000.png";
    ASSERT_TRUE(eventually(
        [&] { return preview_->output().find(written.string()) != std::string::npos; }, 20s))
        << preview_->output();
    const auto captured = scratch_.path() / "captured.png";
    const auto result =
        testing::run_command("cd " + scratch_.path().string() + " && " + BRELVIK_CAPTURE +
                             " --at 20000 --out " + captured.string() + " 2>&1");
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_TRUE(testing::read_file(written) == testing::read_file(captured))
        << "the file is the capture's, byte for byte";
    keys("Escape");
    EXPECT_EQ(preview_->wait_for_exit(20s), 0) << preview_->output();
}

// F makes the window the screen's size, and F again gives back 960 x 540.
TEST_F(PreviewProgramTest, FTogglesFullscreenAndBackToTheWindowsSize) {
    start({"--at", "6000"});
    const auto size_is = [&](int width, int height) {
        return eventually(
            [&] {
                const auto info = x_->run("xwininfo -id " + window_).output;
                // The newline after each number keeps, say, "Width: 96" from matching "Width:
                // 960".
                return info.find("Width: " + std::to_string(width) + "\n") != std::string::npos &&
                       info.find("Height: " + std::to_string(height) + "\n") != std::string::npos;
            },
            10s);
    };
    ASSERT_TRUE(size_is(window_width, window_height));
    keys("f");
    EXPECT_TRUE(size_is(testing::screen_width, testing::screen_height))
        << x_->run("xwininfo -id " + window_).output;
    keys("f");
    EXPECT_TRUE(size_is(window_width, window_height)) << x_->run("xwininfo -id " + window_).output;
    keys("Escape");
    EXPECT_EQ(preview_->wait_for_exit(20s), 0) << preview_->output();
}

// Started without --at, the preview plays. While playing, the title ends with fps and ms,
// sometimes followed by the size it is drawn at, and [ sets a loop start that the title then
// shows.
TEST_F(PreviewProgramTest, TheTitleShowsTheFrameTimeWhilePlayingAndTheLoopRegion) {
    start({});
    EXPECT_TRUE(eventually(
        [&] {
            return std::regex_search(
                title(),
                std::regex(" — playing — [0-9]+ fps, [0-9]+ ms( — drawn at [0-9]+ × [0-9]+)?$"));
        },
        20s))
        << title();
    keys("bracketleft");
    EXPECT_TRUE(eventually([&] { return title().find(" — loop ") != std::string::npos; }, 10s))
        << title();
    keys("Escape");
    EXPECT_EQ(preview_->wait_for_exit(20s), 0) << preview_->output();
}

// --watch fills the screen and ignores Space and Right, since the title still says playing
// afterwards. It ends with status 0 once the demo has played through, within 90 s.
TEST_F(PreviewProgramTest, WatchCoversTheScreenPlaysOnceAndEndsWithZero) {
    start({"--watch"});
    EXPECT_TRUE(eventually(
        [&] {
            const auto info = x_->run("xwininfo -id " + window_).output;
            return info.find("Width: " + std::to_string(testing::screen_width) + "\n") !=
                       std::string::npos &&
                   info.find("Height: " + std::to_string(testing::screen_height) + "\n") !=
                       std::string::npos;
        },
        10s))
        << x_->run("xwininfo -id " + window_).output;
    keys("space Right");
    EXPECT_TRUE(title().find(" — playing") != std::string::npos) << "no other key does anything";
    EXPECT_EQ(preview_->wait_for_exit(90s), 0) << preview_->output();
}

// A viewer's watch refuses what the demo refuses: the demo's words, status 1, and no picture.
TEST_F(PreviewProgramTest, WatchRefusesAShaderThatDoesNotBuildAsTheDemoDoes) {
    // Each case breaks a fresh copy of the shaders in its own way. The demo run on that copy must
    // exit with 1 and a first line of "brelvik: fatal error: " followed by a diagnostic. The watch
    // on the same folder must also exit with 1 and print that diagnostic after "brelvik-preview:
    // ".
    const std::vector<std::pair<std::string, std::function<void(const testing::ScratchDirectory&)>>>
        cases = {
            {"a balls shader that does not compile",
             [](const testing::ScratchDirectory& folder) {
                 testing::write_file(folder.shader("tav-balls.frag"),
                                     "#version 330\nout vec4 c;\nvoid main() { c = ; }\n");
             }},
            {"no vertex shader",
             [](const testing::ScratchDirectory& folder) {
                 std::filesystem::remove(folder.shader("triangle.vert"));
             }},
            // The demo builds the fractals scene first: its failure is the one named.
            {"both fragment shaders broken, each its own way",
             [](const testing::ScratchDirectory& folder) {
                 testing::write_file(folder.shader("tav-fractals.frag"),
                                     "#version 330\nout vec4 c;\nvoid main() { c = vec4(q); }\n");
                 testing::write_file(folder.shader("tav-balls.frag"),
                                     "#version 330\nout vec4 c;\nvoid main() { c = ; }\n");
             }},
        };
    for (const auto& [name, change] : cases) {
        SCOPED_TRACE(name);
        const testing::ScratchDirectory folder;
        change(folder);
        const auto demo = testing::DemoSession(*x_).start(folder);
        ASSERT_EQ(demo->wait_for_exit(30s), 1) << demo->output();
        const std::string said = demo->output();
        const std::string prefix = "brelvik: fatal error: ";
        // rfind from position 0 checks that the output begins with the prefix.
        ASSERT_EQ(said.rfind(prefix, 0), 0u) << said;
        // The diagnostic is the rest of the first line, so only that line has to agree.
        const std::string diagnostic = said.substr(prefix.size(), said.find('\n') - prefix.size());
        const auto watch = launch({"--watch"}, &folder);
        EXPECT_EQ(watch->wait_for_exit(30s), 1) << watch->output();
        EXPECT_NE(watch->output().find("brelvik-preview: " + diagnostic), std::string::npos)
            << watch->output() << "\nthe demo said: " << said;
        // When both shaders fail, the watch names only the fractals', the one the demo builds
        // first.
        if (name.rfind("both", 0) == 0) {
            EXPECT_NE(watch->output().find("tav-fractals.frag"), std::string::npos)
                << watch->output();
            EXPECT_EQ(watch->output().find("tav-balls.frag"), std::string::npos) << watch->output();
        }
    }
}

TEST(PreviewWithoutDisplay, SaysSoAtOnceAndFails) {
    // Without a display SDL falls back to a driver with no screen, where the preview would play
    // unseen at full speed.
    testing::ScratchDirectory scratch;
    // With all three display variables emptied, SDL has no window system, and the preview must
    // fail with status 1 and say so rather than run.
    ChildProcess preview({BRELVIK_PREVIEW},
                         {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}},
                         scratch.path().string());
    EXPECT_EQ(preview.wait_for_exit(20s), 1) << preview.output();
    EXPECT_NE(preview.output().find("brelvik-preview: cannot start the window system: no display"),
              std::string::npos)
        << preview.output();
}

}  // namespace
}  // namespace brelvik::preview
