// What the person at the preview asks for: the keys' meanings, apart from the keys themselves.
#pragma once

#include <variant>

#include "preview/keys_edit.hpp"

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
    save_still,
    loop_start,
    loop_end,
    clear_loop,
    record_take,        // the loop's range written as a video, or the take under way abandoned
    toggle_fullscreen,  // the window's business, like repaint and quit
    toggle_keys,        // the keys overlay shown or hidden: the window's business too
    toggle_help,        // the key list in the window, shown or hidden
    toggle_figures,     // the frame rate, drawing size and frame-time graph, shown or hidden
    delete_key,         // the keys chosen on the keys overlay, while it is shown
    copy_keys,          // the keys chosen, for a paste
    cut_keys,           // copied, then removed
    paste_keys,         // the keys copied, at the time shown, onto the track last pressed
    keys_back,          // the keys chosen, one frame of the 60 Hz grid earlier
    keys_on,            // one frame later
    keys_beat_back,     // one beat of the music's grid earlier
    keys_beat_on,       // one beat later
    undo,               // the last edit of the keys, while the overlay is shown
    redo,
    repaint,  // the window's picture was lost: show the same frame again
    resized,  // the window took another size: show the frame again, and size the drawing afresh
    hidden,   // minimised or hidden: nobody sees a frame, so none is drawn
    shown,    // back on screen
    quit,
};

// The time chosen by dragging across the picture: 0 at its left edge, 1 at its right.
struct Scrub {
    double fraction;
};
// The drag is over; the clock goes on from where it left the time.
struct ScrubEnd {};

// A time chosen on the keys overlay's time axis, on the demo's timeline.
struct SeekTo {
    double ms;
};

// The loop region dragged on the keys overlay's axis, on the demo's timeline.
struct LoopTo {
    double start_ms;
    double end_ms;
};

using PreviewInput = std::variant<PreviewCommand, Scrub, ScrubEnd, SeekTo, KeysEdit, LoopTo>;

}  // namespace brelvik::preview
