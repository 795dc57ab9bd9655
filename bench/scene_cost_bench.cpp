// GPU cost of a frame of each scene against a flat frame, and the capture's throughput.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "demo_scenes.hpp"
#include "gl/player_functions.hpp"
#include "gl_toolkit/render_target.hpp"
#include "gl_toolkit/shader_program.hpp"
#include "offscreen/offscreen_context.hpp"
#include "tavolune/balls_scene.hpp"
#include "tavolune/fractals_scene.hpp"
#include "tavolune/scene_frame.hpp"
#include "timeline.hpp"

// At the demo's 1920 x 1080 with the largest sample count the driver offers, measured in one run.
// Run from the repository root: the scenes read their shader files there.
namespace {

using namespace brelvik;

struct Stage {
    offscreen::CurrentOffscreenContext context;
    gl_toolkit::RenderTarget target{frame_width, frame_height, gl_toolkit::largest_sample_count()};
    // The context has resolved every table already: only the drawing is prepared here.
    DemoScenes scenes = (prepare_drawing(frame_width, frame_height),
                         build_demo_scenes(tavolune::ShaderFolder::of_demo()));
    gl_toolkit::ShaderProgram flat =
        std::get<gl_toolkit::ShaderProgram>(gl_toolkit::ShaderProgram::build(
            {.vertex = "#version 330\nlayout(location = 0) in vec3 p;\nvoid main() { gl_Position = "
                       "vec4(p, 1.0); }\n",
             .fragment = "#version 330\nout vec4 colour;\nvoid main() { colour = vec4(0.2, 0.3, "
                         "0.4, 1.0); }\n"}));
};

Stage& stage() {
    static Stage* made = new Stage;  // kept to the end of the process with its context
    return *made;
}

void draw_flat() {
    tavolune::draw_scene_frame(stage().flat, 0.0f, frame_width, frame_height);
    gl::player_api.glFinish();
}

// The flat frame's median time, the yardstick of every other figure.
double flat_frame_seconds() {
    static const double seconds = [] {
        for (int i = 0; i < 10; ++i) draw_flat();
        std::vector<double> times;
        for (int i = 0; i < 60; ++i) {
            const auto start = std::chrono::steady_clock::now();
            draw_flat();
            times.push_back(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        std::sort(times.begin(), times.end());
        return times[times.size() / 2];
    }();
    return seconds;
}

template <typename Draw>
void measure(benchmark::State& state, Draw draw) {
    flat_frame_seconds();
    draw();  // the previous frame writes the parameters this one shows
    double total = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        draw();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double per_frame = total / static_cast<double>(state.iterations());
    state.counters["ms_per_frame"] = per_frame * 1000.0;
    state.counters["flat_ms"] = flat_frame_seconds() * 1000.0;
    state.counters["times_flat"] = per_frame / flat_frame_seconds();
    state.counters["samples"] = stage().target.samples();
}

void flat_frame(benchmark::State& state) { measure(state, draw_flat); }

void balls_frame(benchmark::State& state) {
    const float ms = static_cast<float>(state.range(0));
    measure(state, [ms] {
        stage().scenes.balls.draw(ms, frame_width, frame_height);
        gl::player_api.glFinish();
    });
}

void fractals_frame(benchmark::State& state) {
    const float ms = static_cast<float>(state.range(0));
    measure(state, [ms] {
        stage().scenes.fractals.draw(ms, frame_width, frame_height);
        gl::player_api.glFinish();
    });
}

// Frames per second of a capture at 1920 x 1080: draw, downsample and read back, per scene.
void capture_throughput(benchmark::State& state) {
    const float elapsed = static_cast<float>(state.range(0));
    std::vector<std::uint8_t> rgb;
    measure(state, [&] {
        stage().target.bind_for_drawing();
        draw_timeline_frame(elapsed, stage().scenes.balls, stage().scenes.fractals);
        stage().target.read_rgb(rgb);
    });
    state.counters["frames_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(flat_frame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(balls_frame)
    ->Arg(500)
    ->Arg(3000)
    ->Arg(7000)
    ->Arg(11000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0);
BENCHMARK(fractals_frame)
    ->Arg(0)
    ->Arg(2800)
    ->Arg(4000)
    ->Arg(6500)
    ->Arg(8000)
    ->Arg(15000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0);
BENCHMARK(capture_throughput)
    ->Arg(6000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0);

BENCHMARK_MAIN();
