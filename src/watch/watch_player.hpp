// The watch mode over any platform layer: the demo's timeline step, drawn offscreen at the largest
// sample count the driver offers, at the size that keeps the display's rate, scaled to the window.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "demo_scenes.hpp"
#include "drawing_size.hpp"
#include "gl_toolkit/render_target.hpp"
#include "playback/drawing_size_controller.hpp"
#include "playback/frame_cost_source.hpp"
#include "tavolune/shader_folder.hpp"
#include "timeline.hpp"
#include "watch/watch_event.hpp"
#include "watch/watch_title.hpp"

namespace brelvik::watch {

class WatchPlayer {
public:
    // Needs a current context with both entry-point tables loaded (gl::load_player_tables), on a
    // window of any pixel format. Prepares the drawing at the frame size and builds both scenes
    // from the folder in the demo's order: a scene that does not build is the demo's FatalError,
    // thrown before any picture. With full_size every frame is drawn at 1920 x 1080 whatever it
    // costs; otherwise at the size that keeps a frame within display_interval_ms.
    WatchPlayer(const tavolune::ShaderFolder& folder, double display_interval_ms,
                bool full_size = false);

    // Plays the demo's timeline once, from now, by its own step: its clock, its close rule (a
    // close request, Escape or Q) and its end after the first presented frame at 30 s or later.
    // Platform gives now() (a steady clock), pump(handler of WindowEvent) that never waits,
    // drawable_size() with width and height, swap(), and set_title(text), which a platform may
    // ignore.
    template <typename Platform>
    void play(Platform& platform) {
        std::optional<FrameCostSource> costs;
        if (sizes_) costs.emplace(*sizes_, means_);
        const auto start = platform.now();
        float elapsed = elapsed_ms(platform.now() - start);
        while (elapsed < demo_end_ms) {
            const DrawingSize size = drawing_size();
            target_.bind_for_drawing(size);
            Shell<Platform> shell{platform, *this, costs ? &*costs : nullptr};
            const auto begun = platform.now();
            if (costs) costs->drawing_begun(begun);
            elapsed = timeline_step(shell, start, scenes_.balls, scenes_.fractals, size);
            platform.set_title(watch_title(elapsed, size));
        }
    }

    // The size the next frame is drawn at.
    DrawingSize drawing_size() const { return sizes_ ? sizes_->size() : full_drawing_size; }
    int samples() const { return target_.samples(); }

private:
    // What the timeline step needs, over the platform: its events as the timeline's, and the
    // picture shown in the window.
    template <typename Platform>
    struct Shell {
        Platform& platform;
        const WatchPlayer& player;
        FrameCostSource* costs;

        auto now() const { return platform.now(); }
        template <typename Handler>
        void pump(Handler&& handler) {
            platform.pump([&handler](WindowEvent event) { handler(timeline_event(event)); });
        }
        // The frame's cost is the drawing's and the scaling's, up to the swap: a swap that waits
        // for the vertical blank would make every frame last an interval.
        void present() {
            const auto window = platform.drawable_size();
            player.target_.present_letterboxed({window, player.window_has_one_sample_});
            if (costs != nullptr) costs->drawing_issued();
            const auto drawn_at = platform.now();
            platform.swap();
            const auto presented_at = platform.now();
            if (costs != nullptr) costs->frame_presented(drawn_at, presented_at);
        }
    };

    DemoScenes scenes_;
    gl_toolkit::RenderTarget target_;
    bool window_has_one_sample_ = false;
    std::optional<DrawingSizeController> sizes_;
    FrameCostSource::Means means_;
};

}  // namespace brelvik::watch
