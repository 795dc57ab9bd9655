// The demo's timeline drawn offline: the same quad, scenes and frame decisions, into a framebuffer.
#pragma once

#include <cstdint>
#include <vector>

#include "demo_scenes.hpp"
#include "gl_toolkit/render_target.hpp"
#include "keys_file/demo_keys.hpp"
#include "tavolune/shader_folder.hpp"

namespace brelvik::recording {

// On the context current when it is made, which must have its entry-point tables loaded and its
// drawing prepared (prepare_drawing) and must stay current for every call: the capture's own
// offscreen context, or the preview's between its frames.
class TimelineRenderer {
public:
    // Draws the scenes of the shader folder; by default the demo's, found where the demo runs, with
    // the keys given, by default the ones the demo was built with.
    TimelineRenderer(int width, int height,
                     const tavolune::ShaderFolder& folder = tavolune::ShaderFolder::of_demo(),
                     const keys_file::DemoKeys& keys = {});

    // Draws the frame that the demo shows at this elapsed time.
    void render(float elapsed_ms);
    // Draws the still of this time on a display of fps Hz: as the frame after the one a refresh
    // earlier, whose parameters are written without drawing it.
    void render_still(float at_ms, double fps);
    // The last rendered frame as RGB, top row first.
    void read(std::vector<std::uint8_t>& rgb) const { target_.read_rgb(rgb); }

private:
    // Binding it for each frame sets the viewport to the picture size, so another size scales the
    // picture, never crops it.
    gl_toolkit::RenderTarget target_;
    tavolune::ShaderFolder folder_;
    keys_file::DemoKeys keys_;
    DemoScenes scenes_;
    // Whether each scene has drawn since it was built: until then its program holds its initial
    // values.
    bool balls_drawn_ = false;
    bool fractals_drawn_ = false;
};

}  // namespace brelvik::recording
