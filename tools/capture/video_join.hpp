// The whole video from the segments that the chunks of a capture wrote, without encoding again.
#pragma once

#include "capture/capture_options.hpp"

namespace brelvik::capture {

// Joins the segments beside options.out_path (NAME.chunk-K-of-N.mp4, NAME.frames-A-B.mp4) into
// it, whole or not at all, and prints the closing line. Throws with one line naming what is
// missing, doubled or foreign; nothing is left behind then, and the segments stay as they are.
void join_video(const CaptureOptions& options);

}  // namespace brelvik::capture
