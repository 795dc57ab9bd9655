// A folder of PNGs that the chunks of one capture share, and that other captures are kept out of.
#pragma once

#include <string>

#include "capture/capture_identity.hpp"
#include "recording/frame_schedule.hpp"

namespace brelvik::capture {

// The folder's .brelvik-capture file names the capture whose frames it holds; each chunk holds a
// lock on its frames' part of that file (an open file description's record lock, which NFS carries
// to the other machines) for as long as it runs, so the chunks never draw the same frames at once.
class ChunkFolder {
public:
    inline static const std::string identity_name = ".brelvik-capture";

    // Joins the folder's capture, naming it first where the folder names none; throws with one line
    // when the folder holds another capture's frames or another task draws any of these frames.
    ChunkFolder(const std::string& folder, const CaptureIdentity& identity,
                const FrameSpan& frames);
    ~ChunkFolder();
    ChunkFolder(const ChunkFolder&) = delete;
    ChunkFolder& operator=(const ChunkFolder&) = delete;

private:
    int descriptor_ = -1;
};

}  // namespace brelvik::capture
