// The demo's timeline drawn offline: the same quad, scenes and frame decisions, into a framebuffer.
#pragma once

#include <cstdint>
#include <vector>

#include "offscreen_context.hpp"
#include "render_target.hpp"
#include "tavolune/balls_scene.hpp"
#include "tavolune/fractals_scene.hpp"

namespace brelvik::capture {

// Makes the context current and resolves both entry-point tables before anything else is built.
class CurrentContext {
public:
    CurrentContext();
    OffscreenContext& context() { return context_; }

private:
    OffscreenContext context_;
};

// The state the demo sets before building its scenes: multisampling on, the quad bound, the
// viewport at the picture size (so the picture is scaled to it), drawing into the target.
class DrawingState {
public:
    explicit DrawingState(const RenderTarget& target);
};

class TimelineRenderer {
public:
    // Must run where the demo runs, so the shader files are found at their relative paths.
    TimelineRenderer(int width, int height);

    // Draws the frame that the demo shows at this elapsed time.
    void render(float elapsed_ms);
    // The last rendered frame as RGB, top row first.
    void read(std::vector<std::uint8_t>& rgb) const { target_.read_rgb(rgb); }
    int samples() const { return target_.samples(); }

private:
    CurrentContext current_;
    RenderTarget target_;
    DrawingState drawing_state_;
    tavolune::FractalsScene fractals_;
    tavolune::BallsScene balls_;
};

}  // namespace brelvik::capture
