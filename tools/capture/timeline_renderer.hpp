// The demo's timeline drawn offline: the same quad, scenes and frame decisions, into a framebuffer.
#pragma once

#include <cstdint>
#include <vector>

#include "demo_scenes.hpp"
#include "offscreen_context.hpp"
#include "render_target.hpp"

namespace brelvik::capture {

class TimelineRenderer {
public:
    // Must run where the demo runs, so the shader files are found at their relative paths.
    TimelineRenderer(int width, int height);

    // Draws the frame that the demo shows at this elapsed time.
    void render(float elapsed_ms);
    // The last rendered frame as RGB, top row first.
    void read(std::vector<std::uint8_t>& rgb) const { target_.read_rgb(rgb); }

private:
    offscreen::CurrentOffscreenContext context_;
    // Made before the scenes, so the quad's viewport is the picture size: another size scales the
    // picture, never crops it.
    offscreen::RenderTarget target_;
    DemoScenes scenes_;
};

}  // namespace brelvik::capture
