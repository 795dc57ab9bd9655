// The watch mode's start-up: its scenes and the player's settings.
#include "watch/watch_mode.hpp"

#include "frame_size.hpp"
#include "gl/player_functions.hpp"
#include "watch/watch_event.hpp"
#include "watch/watch_title.hpp"

namespace brelvik::watch {

namespace {

// Both scenes in the demo's order, fractals first; the drawing prepared before them, once.
DemoScenes prepared_scenes(const tavolune::ShaderFolder& folder) {
    prepare_drawing(frame_width, frame_height);
    DemoScenes scenes = build_demo_scenes(folder);
    // Each program's code is made now, not on the first frame of its scene, which would stall.
    prime_programs({scenes.fractals.shader().program(), scenes.balls.shader().program()});
    return scenes;
}

player::PlayerSettings watch_settings(double display_interval_ms, bool full_size) {
    player::PlayerSettings settings{.presentation = player::Presentation::Kind::scaled,
                                    .ends = ends_watch,
                                    .title = watch_title};
    if (!full_size) {
        settings.display_interval_ms = display_interval_ms;
        settings.means = FrameCostSource::best_means();
    }
    return settings;
}

}  // namespace

WatchMode::WatchMode(const tavolune::ShaderFolder& folder, double display_interval_ms,
                     bool full_size)
    : scenes_(prepared_scenes(folder)),
      player_(scenes_.balls, scenes_.fractals, watch_settings(display_interval_ms, full_size)) {}

}  // namespace brelvik::watch
