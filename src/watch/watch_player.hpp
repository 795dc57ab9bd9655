// The watch mode over any platform layer: the demo's timeline step, drawn offscreen at the largest
// sample count the driver offers, at the size that keeps the display's rate, scaled to the window.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "demo_scenes.hpp"
#include "drawing_size.hpp"
#include "gl_toolkit/render_target.hpp"
#include "platform/frame_platform.hpp"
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
    template <FramePlatform Platform>
    void play(Platform& platform) {
        std::optional<FrameCostSource> costs;
        if (sizes_) costs.emplace(*sizes_, means_);
        const auto start = platform.now();
        float elapsed = elapsed_ms(platform.now() - start);
        while (elapsed < demo_end_ms) {
            const DrawingSize size = drawing_size();
            target_.bind_for_drawing(size);
            const auto begun = platform.now();
            if (costs) costs->drawing_begun(begun);
            elapsed = frame_elapsed_ms(platform, start, ends_watch);
            draw_timeline_frame(elapsed, scenes_.balls, scenes_.fractals, size);
            // The frame's cost is the drawing's and the scaling's, up to the swap: a swap that
            // waits for the vertical blank would make every frame last an interval.
            target_.present_letterboxed({platform.drawable_size(), window_has_one_sample_});
            if (costs) costs->drawing_issued();
            const auto drawn_at = platform.now();
            platform.present();
            const auto presented_at = platform.now();
            if (costs) costs->frame_presented(drawn_at, presented_at);
            platform.set_title(watch_title(elapsed, size));
        }
    }

    // The size the next frame is drawn at.
    DrawingSize drawing_size() const { return sizes_ ? sizes_->size() : full_drawing_size; }
    int samples() const { return target_.samples(); }

private:
    DemoScenes scenes_;
    gl_toolkit::RenderTarget target_;
    bool window_has_one_sample_ = false;
    std::optional<DrawingSizeController> sizes_;
    FrameCostSource::Means means_;
};

}  // namespace brelvik::watch
