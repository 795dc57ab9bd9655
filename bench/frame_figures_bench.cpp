// The H panel's cost per frame at 1920 x 1080: the frame rate, the drawing size and the graph of
// the last six seconds' frame times drawn with ImGui over the window, against the presentation
// alone and against the least drawing there is (one pixel), on an offscreen context.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "frame_size.hpp"
#include "gl/player_functions.hpp"
#include "gl_toolkit/render_target.hpp"
#include "preview/frame_times.hpp"
#include "preview/window_panels.hpp"
#include "sdl/window_context.hpp"

// SDL's offscreen driver gives a window whose default framebuffer is a 1920 x 1080 EGL pbuffer:
// the panel draws there as it draws into the preview's window.
namespace {

using Clock = std::chrono::steady_clock;
using namespace brelvik;

std::string load_average() {
    std::ifstream file("/proc/loadavg");
    std::string one, five, fifteen;
    file >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 200;
    // One phase alone, for counting its instructions (h_graph_instructions.sh): the H panel, or
    // the one-pixel floor.
    const std::string only = argc > 2 ? argv[2] : "";
    std::printf("load before: %s\n", load_average().c_str());
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "brelvik_frame_figures_bench: %s\n", SDL_GetError());
        return EXIT_FAILURE;
    }
    std::pair<double, double> presentation{};
    std::pair<double, double> with_figures{};
    std::pair<double, double> figures_alone{};
    std::pair<double, double> finish_alone{};
    std::pair<double, double> one_pixel{};
    {
        sdl::WindowContext surface("brelvik-frame-figures-bench", frame_width, frame_height,
                                   SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN, sdl::plain_pixel_format);
        surface.make_current();
        gl::load_player_tables(sdl::gl_resolver());
        gl_toolkit::RenderTarget picture(frame_width, frame_height,
                                         gl_toolkit::largest_sample_count());
        gl::api.glClear(GL_COLOR_BUFFER_BIT);
        preview::WindowPanels panels;
        // A full record, new every frame as while playing.
        preview::FrameTimes times;
        for (std::size_t i = 0; i < preview::FrameTimes::capacity; ++i)
            times.add(16.7f + static_cast<float>(i % 7));

        const auto present = [&] {
            picture.bind_picture_for_reading();
            gl::player_api.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            gl::player_api.glBlitFramebuffer(0, 0, frame_width, frame_height, 0, 0, frame_width,
                                             frame_height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        };
        // The floor under any drawing on llvmpipe: a flush with something in it wakes the
        // rasteriser's threads and waits for them, whatever it draws. A scissored clear is drawn
        // as a quad, here of one pixel.
        const auto scissor =
            reinterpret_cast<decltype(&::glScissor)>(SDL_GL_GetProcAddress("glScissor"));
        const auto draw_one_pixel = [&] {
            gl::player_api.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            gl::api.glEnable(GL_SCISSOR_TEST);
            scissor(0, 0, 1, 1);
            gl::api.glClear(GL_COLOR_BUFFER_BIT);
            gl::player_api.glDisable(GL_SCISSOR_TEST);
        };
        const auto timed = [&](bool blit, bool draw_figures, bool shown = true,
                               bool pixel = false) {
            std::vector<double> ms;
            std::vector<double> cpu;
            for (int i = 0; i < frames + 10; ++i) {
                times.add(16.7f + static_cast<float>(i % 5));
                preview::PanelsView view;
                view.figures = shown;
                view.rate = preview::FrameRate{60, 16.7};
                view.drawn = {1280, 720};
                view.frame_times = &times;
                view.display_interval_ms = 1000.0 / 60.0;
                const auto start = Clock::now();
                if (blit) present();
                if (pixel) draw_one_pixel();
                if (draw_figures) panels.draw(view, frame_width, frame_height);
                const auto submitted = Clock::now();
                gl::player_api.glFinish();
                if (i >= 10) {
                    ms.push_back(
                        std::chrono::duration<double, std::milli>(Clock::now() - start).count());
                    cpu.push_back(
                        std::chrono::duration<double, std::milli>(submitted - start).count());
                }
            }
            return std::pair{median(ms), median(cpu)};
        };
        if (only == "figures" || only == "pixel") {
            const auto alone =
                only == "figures" ? timed(false, true) : timed(false, false, false, true);
            std::printf("%s alone: %.3f ms\n", only.c_str(), alone.first);
            return EXIT_SUCCESS;
        }
        presentation = timed(true, false);
        with_figures = timed(true, true);
        figures_alone = timed(false, true);
        finish_alone = timed(false, true, false);
        one_pixel = timed(false, false, false, true);
    }
    SDL_Quit();
    std::printf("medians of %d frames at %d x %d\n", frames, frame_width, frame_height);
    const auto line = [](const char* what, std::pair<double, double> figure) {
        std::printf("%-44s %7.3f ms, %.3f ms before the finish\n", what, figure.first,
                    figure.second);
    };
    line("presentation (downsample, blit, finish):", presentation);
    line("presentation with the H panel:", with_figures);
    std::printf("%-44s %7.3f ms (the bound: 0.3 ms)\n",
                "  the H panel's share:", with_figures.first - presentation.first);
    line("the H panel alone (ImGui frames and render):", figures_alone);
    line("an ImGui frame of nothing, and the finish:", finish_alone);
    std::printf("%-44s %7.3f ms (the bound: 0.3 ms)\n",
                "  the H panel's own drawing:", figures_alone.first - finish_alone.first);
    line("one pixel drawn, and the finish:", one_pixel);
    std::printf("%-44s %7.3f ms\n",
                "  the H panel's drawing above that floor:", figures_alone.first - one_pixel.first);
    std::printf("load after: %s\n", load_average().c_str());
    return EXIT_SUCCESS;
}
