// Where the player's frames are drawn and how they reach the drawable: straight into it, or
// offscreen at the driver's largest sample count and scaled to it with the frame's shape kept.
#pragma once

#include <optional>

#include "drawing_size.hpp"
#include "gl_toolkit/render_target.hpp"

namespace brelvik::player {

class Presentation {
public:
    enum class Kind {
        // Into the drawable, whose pixel format has what the frame needs: the demo's window and
        // the page's canvas.
        direct,
        // Into a target of the frame's size, then scaled into a drawable of any format and size:
        // the watch modes.
        scaled,
    };

    // Needs a current context with the players' table loaded. A scaled one makes its target now:
    // where the driver cannot, std::runtime_error.
    explicit Presentation(Kind kind);

    Kind kind() const { return target_ ? Kind::scaled : Kind::direct; }
    // Where the frame of this size is drawn: the target, its viewport the drawn area. Direct, the
    // drawable stays bound with the viewport its platform keeps.
    void bind_for_drawing(DrawingSize size) const;
    // The frame drawn is put into the drawable of this size, ready for the platform's present.
    void show(DrawingSize drawable) const;
    // The target's samples per pixel; 0 when drawn directly, where the drawable's format says.
    int samples() const { return target_ ? target_->samples() : 0; }

private:
    std::optional<gl_toolkit::RenderTarget> target_;
    // Asked once: a window's pixel format is fixed for the context's life.
    bool drawable_has_one_sample_ = false;
};

}  // namespace brelvik::player
