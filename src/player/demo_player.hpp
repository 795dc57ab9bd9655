// The player over the demo's own two scenes, as the programs and the page play them.
#pragma once

#include "player/timeline_player.hpp"
#include "tavolune/balls_scene.hpp"
#include "tavolune/fractals_scene.hpp"

namespace brelvik::player {

using DemoPlayer = TimelinePlayer<tavolune::BallsScene, tavolune::FractalsScene>;

}  // namespace brelvik::player
