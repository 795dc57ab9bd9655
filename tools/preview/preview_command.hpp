// What the person at the preview asks for: the keys' meanings, apart from the keys themselves.
#pragma once

namespace brelvik::preview {

enum class PreviewCommand {
    toggle_playing,
    back_second,
    forward_second,
    back_frame,
    forward_frame,
    to_start,
    to_balls,
    to_fractals,
    faster,
    slower,
    repaint,  // the window's picture was lost or resized: show the same frame again
    hidden,   // minimised or hidden: nobody sees a frame, so none is drawn
    shown,    // back on screen
    quit,
};

}  // namespace brelvik::preview
