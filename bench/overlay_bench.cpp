// The keys overlay's cost per frame at 1920 x 1080: the preview's presentation of a picture (its
// downsample and scaling blit) with and without the overlay drawn over it, on an offscreen context;
// the timeline with 1 000 keys, the beat grid and a 4-minute song's waveform; and a paste of 100
// keys from the edit to the overlay drawn with them.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frame_size.hpp"
#include "gl/player_functions.hpp"
#include "gl_toolkit/render_target.hpp"
#include "keys_file/keys_editor.hpp"
#include "preview/key_selection.hpp"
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
    std::pair<double, double> timeline;
    std::pair<double, double> timeline_zoomed;
    std::pair<double, double> music_alone;
    std::pair<double, double> packed;
    std::pair<double, double> keys_alone;
    std::vector<int> triangles;
    double paste_median = 0.0;
    double paste_written = 0.0;  // the paste and the file's write, before the overlay's frame
    double paste_worst = 0.0;
};

// 1 000 keys: on_cycle of them on the mix, over h's -500 to 2500 (each drawn in all six half-cycles
// of the axis), the others shared by the tracks on the scene time evenly over its 18 seconds,
// their values swinging.
tavolune::FractalsKeys thousand_keys(int on_cycle) {
    tavolune::FractalsKeys keys = tavolune::FractalsKeys::built_in();
    int on_time_tracks = 0;
    for (const tavolune::KeyTrack& track : keys.tracks)
        on_time_tracks += track.input == tavolune::TrackInput::time ? 1 : 0;
    const int per_time_track = (1000 - on_cycle) / std::max(1, on_time_tracks);
    for (std::size_t t = 0; t < keys.tracks.size(); ++t) {
        tavolune::KeyTrack& track = keys.tracks[t];
        const bool cycle = track.input == tavolune::TrackInput::cycle;
        const int count = cycle ? on_cycle : per_time_track;
        track.keys.clear();
        for (int i = 0; i < count; ++i) {
            const float time = cycle ? -500.0f + 3000.0f * static_cast<float>(i) / count
                                     : 18000.0f * static_cast<float>(i) / count;
            const float value = std::sin(static_cast<float>(i) * 0.37f + static_cast<float>(t));
            track.keys.push_back(
                {time, value, static_cast<tavolune::Curve>(static_cast<std::size_t>(i) % 4)});
        }
    }
    return keys;
}

// A 4-minute song in 10 ms buckets: a thump every beat, decaying.
music::Waveform four_minute_song() {
    music::Waveform song;
    song.bucket_ms = 10.0;
    for (int i = 0; i < 24000; ++i) {
        const float loud = 0.15f + 0.8f * std::exp(-5.0f * static_cast<float>(i % 50) / 50.0f);
        song.low.push_back(-loud);
        song.high.push_back(loud * 0.9f);
    }
    return song;
}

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

        // The timeline: 1 000 keys, the beat grid, the waveform, a loop and 50 keys chosen.
        // 40 on the mix's 3 seconds of h, 240 on each other track; and the worst spread, 200 on
        // each track, which packs the mix's 1 200 marks a pixel or two apart.
        const tavolune::FractalsKeys many = thousand_keys(40);
        const tavolune::FractalsKeys packed = thousand_keys(200);
        const music::Waveform song = four_minute_song();
        std::vector<preview::KeyPlace> chosen;
        for (std::size_t i = 0; i < 50; ++i) chosen.push_back({i % 5, 20 + i});
        chosen = preview::valid_selection(many, chosen);
        bool with_music = true;
        // Each timed timeline's triangles, as ImGui gave them to the GL.
        std::vector<int> triangles;
        const auto timeline = [&](const tavolune::FractalsKeys& keys, float from_ms, int i) {
            preview::KeysView view{.keys = keys,
                                   .shown_ms = 12000.0f + from_ms + static_cast<float>(i) * 16.0f,
                                   .selected = chosen.front(),
                                   .refusal = {},
                                   .can_undo = true,
                                   .can_redo = false};
            view.selection = chosen;
            if (with_music) {
                view.beat = keys_file::BeatGrid{128.0f, 12000.0f, 4};
                view.waveform = &song;
            }
            view.loop = preview::LoopRegion{14000.0, 20000.0};
            return view;
        };
        const auto timed_timeline = [&](const preview::TimeView& stretch,
                                        const tavolune::FractalsKeys& keys) {
            overlay.set_time_view(stretch);
            std::vector<double> ms;
            std::vector<double> cpu;
            for (int i = 0; i < frames + 10; ++i) {
                const auto start = Clock::now();
                overlay.draw(timeline(keys, stretch.from_ms, i % 60));
                const auto submitted = Clock::now();
                gl::player_api.glFinish();
                if (i >= 10) {
                    ms.push_back(
                        std::chrono::duration<double, std::milli>(Clock::now() - start).count());
                    cpu.push_back(
                        std::chrono::duration<double, std::milli>(submitted - start).count());
                }
            }
            triangles.push_back(overlay.drawn_triangles());
            return std::pair{median(ms), median(cpu)};
        };
        figures.timeline = timed_timeline({}, many);
        figures.timeline_zoomed = timed_timeline({3000.0f, 7000.0f}, many);
        figures.music_alone = timed_timeline({}, keys);
        figures.packed = timed_timeline({}, packed);
        with_music = false;
        figures.keys_alone = timed_timeline({}, many);
        with_music = true;
        figures.triangles = triangles;

        // A paste of 100 keys: the clip pasted, written whole by the editor as one step, and the
        // overlay's next frame drawn with the new keys (curves sampled again), to the finish.
        overlay.set_time_view({});
        char folder[] = "/tmp/brelvik-overlay-bench-XXXXXX";
        if (::mkdtemp(folder) == nullptr) {
            std::perror("brelvik_overlay_bench: mkdtemp");
            return EXIT_FAILURE;
        }
        const std::string path = std::string(folder) + "/tav-fractals.keys";
        std::vector<preview::KeyPlace> hundred;
        for (std::size_t i = 0; i < 50; ++i) {
            hundred.push_back({0, i});
            hundred.push_back({1, i});
        }
        const preview::KeyClip clip = preview::copied(many, hundred);
        std::vector<double> paste_ms;
        std::vector<double> written_ms;
        {
            keys_file::KeysEditor editor(path, many, std::nullopt);
            for (int i = 0; i < std::min(frames, 60); ++i) {
                const auto start = Clock::now();
                const preview::SelectionResult result =
                    preview::pasted(editor.keys(), clip, 0, 9000.0f + static_cast<float>(i));
                const auto* edit = std::get_if<preview::SelectionEdit>(&result);
                if (edit == nullptr || editor.replace_keys(edit->keys)) {
                    std::fprintf(stderr, "brelvik_overlay_bench: the paste was refused\n");
                    return EXIT_FAILURE;
                }
                written_ms.push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - start).count());
                overlay.draw(timeline(editor.keys(), 0.0f, 0));
                gl::player_api.glFinish();
                paste_ms.push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - start).count());
                editor.undo();
            }
        }
        std::filesystem::remove_all(folder);
        figures.paste_median = median(paste_ms);
        figures.paste_written = median(written_ms);
        figures.paste_worst = *std::max_element(paste_ms.begin(), paste_ms.end());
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
    line("timeline: 1 000 keys, grid, 4-min waveform:", figures.timeline);
    line("  the same zoomed to 4 s:", figures.timeline_zoomed);
    line("  the demo's keys with the grid and waveform:", figures.music_alone);
    line("  200 keys on each track, the mix's packed:", figures.packed);
    line("  1 000 keys without the grid and waveform:", figures.keys_alone);
    std::printf("%-44s %d, %d, %d, %d, %d\n", "  their triangles:", figures.triangles[0],
                figures.triangles[1], figures.triangles[2], figures.triangles[3],
                figures.triangles[4]);
    std::printf("%-44s %7.3f ms (target: under 2 ms)\n", "  the timeline's frame:",
                std::max(figures.timeline.first, figures.timeline_zoomed.first));
    std::printf("%-44s %7.3f ms median, %.3f ms worst (one 60 Hz frame: 16.667 ms)\n",
                "a paste of 100 keys to the overlay drawn:", figures.paste_median,
                figures.paste_worst);
    std::printf("%-44s %7.3f ms median\n",
                "  of which the paste and the file's write:", figures.paste_written);
    std::printf("load after: %s\n", load_average().c_str());
    return EXIT_SUCCESS;
}
