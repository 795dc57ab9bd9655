// How a player plays the timeline: its presentation, its end rule, its title, its drawing size.
#pragma once

#include <optional>
#include <string>

#include "drawing_size.hpp"
#include "platform/window_event.hpp"
#include "playback/frame_cost_source.hpp"
#include "player/presentation.hpp"
#include "timeline.hpp"

namespace brelvik::player {

struct PlayerSettings {
    Presentation::Kind presentation = Presentation::Kind::direct;
    // Which window events end the run: the demo's close request unless told otherwise.
    bool (*ends)(WindowEvent) = ends_demo;
    // What the title says of each frame, where the platform shows one; none leaves it as it is.
    std::string (*title)(float elapsed_ms, DrawingSize drawn) = nullptr;
    // The display's interval, which each frame is drawn within at the size that keeps it, the
    // size told the frame's cost by these means; none draws every frame at the full size. Drawn
    // straight, a smaller size takes a platform that shrinks its drawable to it (the page's).
    std::optional<double> display_interval_ms = std::nullopt;
    FrameCostSource::Means means = FrameCostSource::Means::fence;
    // WebGL's timer queries, whose results a disjoint GPU makes worthless.
    bool timer_can_be_disjoint = false;
};

}  // namespace brelvik::player
