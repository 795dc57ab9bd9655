// The two ways a frame reaches the drawable.
#include "player/presentation.hpp"

#include "frame_size.hpp"
#include "gl_toolkit/framebuffer.hpp"

namespace brelvik::player {

Presentation::Presentation(Kind kind) {
    // With no target, bind_for_drawing and show do nothing and kind() reports direct.
    if (kind == Kind::direct) return;
    target_.emplace(frame_width, frame_height, gl_toolkit::largest_sample_count());
    drawable_has_one_sample_ = gl_toolkit::default_framebuffer_has_one_sample();
}

void Presentation::bind_for_drawing(DrawingSize size) const {
    if (target_) target_->bind_for_drawing(size);
}

void Presentation::show(DrawingSize drawable) const {
    // The drawable's sample count goes with its size, since the target scales into drawables of
    // any format.
    if (target_) target_->present_letterboxed({drawable, drawable_has_one_sample_});
}

}  // namespace brelvik::player
