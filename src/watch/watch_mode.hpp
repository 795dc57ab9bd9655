// The watch mode over any platform layer: the demo's scenes played once by the player, drawn
// offscreen at the largest sample count the driver offers, at the size that keeps the display's
// rate, scaled to the window, the close request, Escape and Q ending it, the title saying the
// frame.
#pragma once

#include "demo_scenes.hpp"
#include "player/demo_player.hpp"
#include "tavolune/shader_folder.hpp"

namespace brelvik::watch {

class WatchMode {
public:
    // Needs a current context with both entry-point tables loaded (gl::load_player_tables), on a
    // window of any pixel format. Prepares the drawing at the frame size and builds both scenes
    // from the folder in the demo's order: a scene that does not build is the demo's FatalError,
    // thrown before any picture. With full_size every frame is drawn at 1920 x 1080 whatever it
    // costs; otherwise at the size that keeps a frame within display_interval_ms.
    WatchMode(const tavolune::ShaderFolder& folder, double display_interval_ms,
              bool full_size = false);
    WatchMode(const WatchMode&) = delete;
    WatchMode& operator=(const WatchMode&) = delete;

    // The step that the platform's loop drives.
    player::DemoPlayer& player() { return player_; }
    const player::DemoPlayer& player() const { return player_; }

private:
    DemoScenes scenes_;
    player::DemoPlayer player_;
};

}  // namespace brelvik::watch
