// Whether the GPU's timer queries tell a frame's drawing cost: each frame of each scene at three
// rungs, timed by a GL_TIME_ELAPSED query and by the clock up to a fence's signal, in one run; and
// by the fence, the parts of a watch-mode frame that do not shrink with the drawing: the average
// of the samples, its showing in a 1920 x 1080 window, and a small rung drawn with and without
// samples.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "demo_scenes.hpp"
#include "gl/player_functions.hpp"
#include "gl_toolkit/framebuffer.hpp"
#include "gl_toolkit/render_target.hpp"
#include "offscreen/offscreen_context.hpp"
#include "timeline.hpp"

// Run from the repository root: the scenes read their shader files there.
int main(int argc, char** argv) {
    using namespace brelvik;
    const int frames = argc > 1 ? std::max(3, std::atoi(argv[1])) : 15;
    offscreen::CurrentOffscreenContext context;
    gl_toolkit::RenderTarget target(frame_width, frame_height, gl_toolkit::largest_sample_count());
    prepare_drawing(frame_width, frame_height);
    const DemoScenes scenes = build_demo_scenes(tavolune::ShaderFolder::of_demo());
    std::printf("%s, %d samples; medians of %d frames\n",
                reinterpret_cast<const char*>(gl::player_api.glGetString(GL_RENDERER)),
                target.samples(), frames);
    std::printf("| scene time | size | timer query ms | fence ms | timer / fence |\n|---|---|---|---|---|\n");
    GLuint query = 0;
    gl::player_api.glGenQueries(1, &query);
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    for (const float at : {6000.0f, 20000.0f}) {
        for (const DrawingSize size : {DrawingSize{1920, 1080}, DrawingSize{960, 540},
                                       DrawingSize{480, 270}}) {
            std::vector<double> timed;
            std::vector<double> fenced;
            for (int frame = 0; frame < frames + 1; ++frame) {
                target.bind_for_drawing(size);
                gl::player_api.glFinish();
                const auto begun = std::chrono::steady_clock::now();
                gl::player_api.glBeginQuery(GL_TIME_ELAPSED, query);
                draw_timeline_frame(at + static_cast<float>(frame) * 16.0f, scenes.balls,
                                    scenes.fractals, size);
                gl::player_api.glEndQuery(GL_TIME_ELAPSED);
                GLsync fence = gl::player_api.glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
                gl::player_api.glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000u);
                const auto done = std::chrono::steady_clock::now();
                gl::player_api.glDeleteSync(fence);
                GLuint nanoseconds = 0;
                gl::player_api.glGetQueryObjectuiv(query, GL_QUERY_RESULT, &nanoseconds);
                if (frame == 0) continue;  // the first draw of a size pays for the change
                timed.push_back(static_cast<double>(nanoseconds) / 1.0e6);
                fenced.push_back(std::chrono::duration<double, std::milli>(done - begun).count());
            }
            const double timer_ms = median(timed);
            const double fence_ms = median(fenced);
            std::printf("| %.0f s | %d × %d | %.2f | %.2f | %.2f |\n", at / 1000.0f, size.width,
                        size.height, timer_ms, fence_ms, timer_ms / fence_ms);
        }
    }
    gl::player_api.glDeleteQueries(1, &query);

    // The time of one piece of GL work up to its fence, started on an idle GPU.
    const auto fenced_ms = [&](auto&& work) {
        std::vector<double> times;
        for (int frame = 0; frame < frames + 1; ++frame) {
            gl::player_api.glFinish();
            const auto begun = std::chrono::steady_clock::now();
            work(frame);
            GLsync fence = gl::player_api.glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
            gl::player_api.glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000u);
            const auto done = std::chrono::steady_clock::now();
            gl::player_api.glDeleteSync(fence);
            if (frame > 0) times.push_back(std::chrono::duration<double, std::milli>(done - begun).count());
        }
        return median(times);
    };
    const int samples = gl_toolkit::largest_sample_count();
    gl_toolkit::Framebuffer one_sample(frame_width, frame_height, 0);
    gl_toolkit::Framebuffer window(frame_width, frame_height, 0);
    const gl_toolkit::WindowFramebuffer shown{{frame_width, frame_height}, true, window.name()};
    std::printf("\nThe watch's frame apart from the scene (fence ms, medians of %d)\n", frames);
    std::printf(
        "| size | average of %d samples | shown in 1920 × 1080: average and scaling | "
        "balls, %d samples | balls, 1 sample |\n|---|---|---|---|---|\n",
        samples, samples);
    for (const DrawingSize size : {DrawingSize{1920, 1080}, DrawingSize{960, 540},
                                   DrawingSize{640, 360}, DrawingSize{480, 270}}) {
        const double resolve = fenced_ms([&](int) {
            target.bind_for_drawing(size);
            target.bind_picture_for_reading();
        });
        // At the full size the watch's shortcut, straight from the samples into the window.
        const double present = fenced_ms([&](int) {
            target.bind_for_drawing(size);
            target.present_letterboxed(shown);
        });
        const double with_samples = fenced_ms([&](int frame) {
            target.bind_for_drawing(size);
            scenes.balls.draw(6000.0f + 16.0f * static_cast<float>(frame),
                              static_cast<float>(size.width), static_cast<float>(size.height));
        });
        const double without = fenced_ms([&](int frame) {
            one_sample.bind(size.width, size.height);
            scenes.balls.draw(6000.0f + 16.0f * static_cast<float>(frame),
                              static_cast<float>(size.width), static_cast<float>(size.height));
        });
        std::printf("| %d × %d | %.2f | %.2f | %.2f | %.2f |\n", size.width, size.height, resolve,
                    present, with_samples, without);
    }
    return 0;
}
