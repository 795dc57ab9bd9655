// Live reload latency of the preview: from the close of a changed shader file to the first frame
// drawn with the new program, beside what the driver itself takes to build and first draw it; and
// from the save of the keys file to the first frame drawn with the new keys.
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "demo_scenes.hpp"
#include "frame_size.hpp"
#include "gl/player_functions.hpp"
#include "gl_toolkit/render_target.hpp"
#include "offscreen/offscreen_context.hpp"
#include "preview/preview_loop.hpp"
#include "tavolune/balls_scene.hpp"
#include "tavolune/fractals_scene.hpp"
#include "tavolune/scene_program.hpp"
#include "timeline.hpp"

// The preview's own loop and session on an offscreen context, so the figures hold no window
// system: present() waits for the frame to be drawn, as a swap would.
namespace {

using Clock = std::chrono::steady_clock;
using brelvik::preview::PreviewCommand;
using brelvik::preview::PreviewSession;

double ms_between(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

std::string read_whole(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void write_whole(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Ends the loop at the first frame presented after the session's next reload, of a program or,
// for keys, of the keys file.
struct MeasuringPlatform {
    PreviewSession& session;
    std::uint64_t reloads_before;
    bool keys = false;
    Clock::time_point presented{};
    bool done = false;

    Clock::time_point now() const { return Clock::now(); }
    template <typename Handler>
    void pump(Handler&& handler) {
        if (done) handler(PreviewCommand::quit);
    }
    // As the window waits: until the limit, or until the shader folder has news.
    void wait(Clock::duration limit, int descriptor) {
        pollfd watched{descriptor, POLLIN, 0};
        ::poll(&watched, 1,
               static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(limit).count()));
    }
    void set_title(const std::string&) {}
    void toggle_fullscreen() {}
    void toggle_keys() {}
    void present(const brelvik::gl_toolkit::RenderTarget&, const brelvik::preview::KeysView&,
                 const brelvik::preview::PanelsView& = {}) {
        brelvik::gl::player_api.glFinish();
        const auto reloads = keys ? session.reloads().keys_count() : session.reloads().count();
        if (reloads > reloads_before) {
            presented = Clock::now();
            done = true;
        }
    }
};

struct Figures {
    std::vector<double> start;       // close to the start of the rebuild
    std::vector<double> reload;      // close to the first frame with the new program
    std::vector<double> build;       // compile and link of the same file alone
    std::vector<double> first_draw;  // the scene's first frame with the program built alone
};

// NaN for no values: a single round has none that went second.
double median(std::vector<double> values) {
    if (values.empty()) return std::numeric_limits<double>::quiet_NaN();
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

namespace fs = std::filesystem;

struct Case {
    const char* file;
    std::string_view fragment_path;  // the program drawn on screen after the change
    double at_ms;
};

// A scratch copy of the shader folder as the working directory's, so no save touches the tree.
fs::path enter_scratch_copy() {
    const fs::path scratch = fs::temp_directory_path() / "brelvik-reload-bench";
    fs::remove_all(scratch);
    fs::create_directories(scratch / "src/tavolune");
    fs::copy(fs::current_path() / "src/tavolune/shaders", scratch / "src/tavolune/shaders");
    fs::current_path(scratch);
    return scratch;
}

// The same scene's still at the same time, into a target like the preview's, made before the clock
// starts: its file built alone, then its first frame.
void measure_alone(const Case& test, const fs::path& path, const std::string& text,
                   Figures& figures) {
    const brelvik::gl_toolkit::RenderTarget target(brelvik::frame_width, brelvik::frame_height,
                                                   brelvik::gl_toolkit::largest_sample_count());
    write_whole(path, text);
    const auto started = Clock::now();
    auto built = brelvik::tavolune::try_build_scene_program(test.fragment_path);
    const auto built_at = Clock::now();
    auto* program = std::get_if<brelvik::gl_toolkit::ShaderProgram>(&built);
    if (program == nullptr) {
        std::fprintf(stderr, "%s does not build\n", test.file);
        std::exit(1);
    }
    const auto at_ms = static_cast<float>(test.at_ms);
    const float scene_ms = brelvik::scene_for(at_ms).scene_ms;
    const float before_ms =
        brelvik::scene_for(*brelvik::frame_before_still(at_ms, brelvik::assumed_display_hz)).scene_ms;
    constexpr auto width = static_cast<float>(brelvik::frame_width);
    constexpr auto height = static_cast<float>(brelvik::frame_height);
    // With the parameters of the frame before, as a still is drawn: the fractal's cost per pixel
    // depends on them.
    const auto draw_still = [&](const auto& scene) {
        scene.write_parameters_after(before_ms);
        scene.draw(scene_ms, width, height);
        brelvik::gl::player_api.glFinish();
    };
    if (test.fragment_path == brelvik::tavolune::balls_shader_path) {
        draw_still(brelvik::tavolune::BallsScene(std::move(*program)));
    } else {
        draw_still(brelvik::tavolune::FractalsScene(std::move(*program)));
    }
    figures.build.push_back(ms_between(started, built_at));
    figures.first_draw.push_back(ms_between(built_at, Clock::now()));
}

// What the preview adds, round by round: the rounds share the machine's state. Parity 0 or 1 keeps
// the rounds by which of the two went first; -1 keeps all.
void report(const char* label, const Figures& figures, int parity) {
    std::vector<double> start, reload, build, first_draw, added, ratio;
    for (std::size_t i = 0; i < figures.reload.size(); ++i) {
        if (parity >= 0 && static_cast<int>(i % 2) != parity) continue;
        const double alone = figures.build[i] + figures.first_draw[i];
        start.push_back(figures.start[i]);
        reload.push_back(figures.reload[i]);
        build.push_back(figures.build[i]);
        first_draw.push_back(figures.first_draw[i]);
        added.push_back(figures.reload[i] - alone);
        ratio.push_back(figures.reload[i] / alone);
    }
    std::printf("%-18s %10.2f %10.1f %10.1f %12.1f %10.1f %8.2f\n", label, median(start),
                median(reload), median(build), median(first_draw), median(added), median(ratio));
}

// The rounds of one file: the preview's reload and the file alone, taking turns at going first.
void measure_file(const Case& test, int rounds, int& counter) {
    const fs::path path = fs::path("src/tavolune/shaders") / test.file;
    const std::string original = read_whole(path);
    Figures figures;
    std::ostringstream out;
    std::ostringstream errors;
    PreviewSession session(brelvik::tavolune::ShaderFolder::of_demo(), {.at_ms = test.at_ms}, out,
                           errors);
    // Every save of this round taken in, and the scene off screen of a triangle.vert save rebuilt
    // (after the picture), so that nothing is left over for what is measured next.
    const auto drain = [&] {
        MeasuringPlatform settle{session, session.reloads().count()};
        brelvik::preview::run_preview(settle, session);
        for (;;) {
            session.update(Clock::now());
            pollfd watched{session.change_descriptor(), POLLIN, 0};
            if (!session.reloads().rebuilding() && ::poll(&watched, 1, 20) == 0) break;
        }
    };
    // A new comment each time, so the text is new to the program objects. Mesa's disk cache still
    // finds it (run with MESA_SHADER_CACHE_DISABLE=true for a cold compile).
    const auto changed = [&] { return original + "// round " + std::to_string(++counter) + "\n"; };
    const auto measure_reload = [&] {
        write_whole(path, changed());
        const auto closed = Clock::now();
        MeasuringPlatform platform{session, session.reloads().count()};
        brelvik::preview::run_preview(platform, session);
        figures.reload.push_back(ms_between(closed, platform.presented));
        figures.start.push_back(ms_between(closed, session.reloads().last_start()));
    };
    for (int round = 0; round < rounds; ++round) {
        // The first program of a round with a new vertex text pays about 50 ms more at its first
        // draw than the second one, whichever it is: the two take turns at going first, so that
        // neither figure gets the other's saving.
        if (round % 2 == 0) {
            measure_reload();
            measure_alone(test, path, changed(), figures);
        } else {
            measure_alone(test, path, changed(), figures);
            drain();
            measure_reload();
        }
        write_whole(path, original);
        drain();
    }
    report(test.file, figures, -1);
    report("  reload first", figures, 0);
    report("  alone first", figures, 1);
    if (!errors.str().empty()) std::fprintf(stderr, "%s", errors.str().c_str());
    if (std::getenv("BRELVIK_BENCH_LOG")) std::fprintf(stderr, "%s", out.str().c_str());
}

// A save of the keys file (written aside and renamed, as editors save) to the first frame presented
// with its keys, beside the draw of that still alone: what the reload adds is the difference.
void measure_keys(int rounds) {
    const fs::path path = fs::path("src/tavolune/shaders") / brelvik::tavolune::fractals_keys_name;
    const fs::path aside = path.parent_path() / ".tav-fractals.keys.partial";
    const std::string original = read_whole(path);
    const std::string old_key = R"({"time": 8500, "value": 0.329, "curve": "hold"})";
    std::ostringstream out;
    std::ostringstream errors;
    PreviewSession session(brelvik::tavolune::ShaderFolder::of_demo(), {.at_ms = 20000.0}, out,
                           errors);
    MeasuringPlatform first{session, 0, true};
    first.done = true;
    brelvik::preview::run_preview(first, session);
    std::vector<double> taken, reload, draw;
    for (int round = 0; round < rounds; ++round) {
        std::string text = original;
        text.replace(text.find(old_key), old_key.size(),
                     R"({"time": 8500, "value": )" + std::to_string(0.3 + 0.01 * (round + 1)) +
                         R"(, "curve": "hold"})");
        write_whole(aside, text);
        fs::rename(aside, path);
        const auto saved = Clock::now();
        MeasuringPlatform platform{session, session.reloads().keys_count(), true};
        brelvik::preview::run_preview(platform, session);
        reload.push_back(ms_between(saved, platform.presented));
        taken.push_back(ms_between(saved, session.reloads().last_keys_taken()));
        // The same still again, with nothing to take in: the frame's own cost.
        session.apply(PreviewCommand::forward_frame);
        session.update(Clock::now());
        session.apply(PreviewCommand::back_frame);
        const auto drawing = Clock::now();
        session.update(Clock::now());
        brelvik::gl::player_api.glFinish();
        draw.push_back(ms_between(drawing, Clock::now()));
    }
    write_whole(path, original);
    std::vector<double> added;
    for (std::size_t i = 0; i < reload.size(); ++i) added.push_back(reload[i] - draw[i]);
    std::printf("%-18s %10.3f %10.1f %10s %12.1f %10.2f %8.2f\n", "tav-fractals.keys",
                median(taken), median(reload), "-", median(draw), median(added),
                median(reload) / median(draw));
    if (!errors.str().empty()) std::fprintf(stderr, "%s", errors.str().c_str());
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const fs::path scratch = enter_scratch_copy();
    brelvik::offscreen::CurrentOffscreenContext context;
    brelvik::prepare_drawing(brelvik::frame_width, brelvik::frame_height);
    const Case cases[] = {
        {"triangle.vert", brelvik::tavolune::fractals_shader_path, 20000.0},
        {"tav-balls.frag", brelvik::tavolune::balls_shader_path, 6000.0},
        {"tav-fractals.frag", brelvik::tavolune::fractals_shader_path, 20000.0},
    };
    std::printf("%d rounds per file, medians in ms, %dx%d with %d samples\n", rounds,
                brelvik::frame_width, brelvik::frame_height,
                brelvik::gl_toolkit::largest_sample_count());
    std::printf("%-18s %10s %10s %10s %12s %10s %8s\n", "file", "to start", "reload", "build",
                "first draw", "added", "ratio");
    int counter = 0;
    // A second argument "keys" measures the keys file alone.
    const bool keys_only = argc > 2 && std::string_view(argv[2]) == "keys";
    if (!keys_only) {
        for (const Case& test : cases) measure_file(test, rounds, counter);
    }
    // For the keys, "to start" is the save to the keys handed to the scene, and "first draw" the
    // still drawn again with nothing to take in.
    measure_keys(rounds);
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(scratch);
    return 0;
}
