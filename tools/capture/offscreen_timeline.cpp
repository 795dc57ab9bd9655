// The capture's offscreen drawing of the timeline.
#include "capture/offscreen_timeline.hpp"

#include "demo_scenes.hpp"

namespace brelvik::capture {

OffscreenTimeline::OffscreenTimeline(int width, int height, const tavolune::ShaderFolder& folder,
                                     const keys_file::DemoKeys& keys)
    : prepared_((prepare_drawing(width, height), true)), renderer_(width, height, folder, keys) {}

}  // namespace brelvik::capture
