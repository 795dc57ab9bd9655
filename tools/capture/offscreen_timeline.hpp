// The timeline renderer on an offscreen context of its own, as the capture draws it.
#pragma once

#include <cstdint>
#include <vector>

#include "offscreen/offscreen_context.hpp"
#include "recording/timeline_renderer.hpp"

namespace brelvik::capture {

class OffscreenTimeline {
public:
    // Makes the context current and prepares its drawing at the frame's size before the renderer
    // is built on it.
    OffscreenTimeline(int width, int height,
                      const tavolune::ShaderFolder& folder = tavolune::ShaderFolder::of_demo(),
                      const keys_file::DemoKeys& keys = {});

    void render(float elapsed_ms) { renderer_.render(elapsed_ms); }
    void render_still(float at_ms, double fps) { renderer_.render_still(at_ms, fps); }
    void read(std::vector<std::uint8_t>& rgb) const { renderer_.read(rgb); }

private:
    // Made before the renderer and released after it.
    offscreen::CurrentOffscreenContext context_;
    bool prepared_;
    recording::TimelineRenderer renderer_;
};

}  // namespace brelvik::capture
