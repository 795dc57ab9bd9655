// What the display offers for the demo's pixel format, asked of it with small hidden windows.
#pragma once

namespace brelvik::sdl {

// The largest of most, most / 2, ... 2 samples, then single-sampled (0), for which a window with
// every other requirement of the demo's format can be made; -1 when not even single-sampled can
// (the cause lies elsewhere). Needs SDL's video subsystem.
int largest_offered_samples(int most);

}  // namespace brelvik::sdl
