// The keys overlay's cost per frame at 1920 x 1080: the preview's presentation of a picture (its
// downsample and scaling blit) with and without the overlay drawn over it, on an offscreen context.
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
#include "preview/keys_overlay.hpp"
#include "sdl/window_context.hpp"
#include "tavolune/fractals_keys.hpp"

// SDL's offscreen driver gives a window whose default framebuffer is a 1920 x 1080 EGL pbuffer:
// the overlay draws there as it draws into the preview's window, through ImGui's own GL loader.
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

// Each the median of the whole frame and of its part before the finish (the program's own work and
// the GL calls' submission, without the rasterising).
struct Figures {
    std::pair<double, double> presentation;
    std::pair<double, double> with_overlay;
    std::pair<double, double> overlay_alone;
    std::pair<double, double> overlay_resampled;
};

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 200;
    std::printf("load before: %s\n", load_average().c_str());
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "brelvik_overlay_bench: %s\n", SDL_GetError());
        return EXIT_FAILURE;
    }
    Figures figures{};
    {
        sdl::WindowContext surface("brelvik-overlay-bench", frame_width, frame_height,
                                   SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN, sdl::plain_pixel_format);
        surface.make_current();
        gl::load_player_tables(sdl::gl_resolver());
        gl_toolkit::RenderTarget picture(frame_width, frame_height,
                                         gl_toolkit::largest_sample_count());
        gl::api.glClear(GL_COLOR_BUFFER_BIT);
        preview::KeysOverlay overlay(surface.window());
        tavolune::FractalsKeys keys = tavolune::FractalsKeys::built_in();
        tavolune::FractalsKeys moved = keys;
        moved.tracks[0].keys[1].value += 0.25f;

        // As PreviewWindow::present: the picture's downsample and its blit into the window.
        const auto present = [&] {
            picture.bind_picture_for_reading();
            gl::player_api.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            gl::player_api.glBlitFramebuffer(0, 0, frame_width, frame_height, 0, 0, frame_width,
                                             frame_height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        };
        // Each frame a step on the playhead, as while playing; resampled: new keys every frame,
        // as while a key is dragged.
        const auto timed = [&](bool blit, bool draw_overlay, bool resample) {
            std::vector<double> ms;
            std::vector<double> cpu;
            for (int i = 0; i < frames + 10; ++i) {
                const preview::KeysView view{.keys = resample && i % 2 == 1 ? moved : keys,
                                             .shown_ms = 12000.0f + static_cast<float>(i) * 16.0f,
                                             .selected = preview::KeyPlace{0, 1},
                                             .refusal = {},
                                             .can_undo = true,
                                             .can_redo = false};
                const auto start = Clock::now();
                if (blit) present();
                if (draw_overlay) overlay.draw(view);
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
        figures.presentation = timed(true, false, false);
        figures.with_overlay = timed(true, true, false);
        figures.overlay_alone = timed(false, true, false);
        figures.overlay_resampled = timed(false, true, true);
    }
    SDL_Quit();
    std::printf("medians of %d frames at %d x %d\n", frames, frame_width, frame_height);
    const auto line = [](const char* what, std::pair<double, double> figure) {
        std::printf("%-44s %7.3f ms, %.3f ms before the finish\n", what, figure.first,
                    figure.second);
    };
    line("presentation (downsample, blit, finish):", figures.presentation);
    line("presentation with the overlay:", figures.with_overlay);
    std::printf("%-44s %7.3f ms\n",
                "  the overlay's share:", figures.with_overlay.first - figures.presentation.first);
    line("the overlay alone (ImGui frame and render):", figures.overlay_alone);
    line("the overlay alone, new keys every frame:", figures.overlay_resampled);
    std::printf("load after: %s\n", load_average().c_str());
    return EXIT_SUCCESS;
}
