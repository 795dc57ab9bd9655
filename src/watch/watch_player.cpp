// The watch mode's start-up and its picture.
#include "watch/watch_player.hpp"

#include "frame_size.hpp"
#include "gl/player_functions.hpp"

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

}  // namespace

WatchPlayer::WatchPlayer(const tavolune::ShaderFolder& folder, double display_interval_ms,
                         bool full_size)
    : scenes_(prepared_scenes(folder)),
      target_(frame_width, frame_height, gl_toolkit::largest_sample_count()),
      window_has_one_sample_(gl_toolkit::default_framebuffer_has_one_sample()) {
    if (!full_size) sizes_.emplace(display_interval_ms);
    means_ = FrameCostSource::best_means();
}

}  // namespace brelvik::watch
