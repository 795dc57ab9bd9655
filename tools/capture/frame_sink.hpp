// Where captured frames go: numbered PNGs, one PNG, raw RGB on standard output, or ffmpeg.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "capture/capture_identity.hpp"
#include "capture/capture_options.hpp"
#include "recording/output_lock.hpp"
#include "recording/video_settings.hpp"

namespace brelvik::capture {

class FrameSink {
public:
    virtual ~FrameSink() = default;
    // RGB bytes of one frame, top row first; index is the frame's number in the timeline.
    virtual void write(std::int64_t index, std::vector<std::uint8_t> rgb) = 0;
    // Called once after the last frame; only then do a still and a video get their final names.
    virtual void finish() {}
    // Called instead of finish() when the capture is interrupted: what is complete stays, nothing
    // partial does.
    virtual void abandon() {}
    // The size of what finish() left, in bytes.
    virtual std::uintmax_t bytes_written() const = 0;
};

using recording::refuse_replacing;

// The video that the options ask for, as the shared writer takes it.
recording::VideoSettings video_settings_of(const CaptureOptions& options);

// Checks before anything is rendered that the output can be written (and that ffmpeg is there for a
// video), so that a bad path fails at once. Throws std::runtime_error with one clear line. A
// contact sheet has no sink: it is assembled from tiles and written whole by its own path.
// For the frames of a chunk, identity is the capture's, which its folder or segment records.
std::unique_ptr<FrameSink> make_frame_sink(const CaptureOptions& options,
                                           const CaptureIdentity* identity = nullptr);

}  // namespace brelvik::capture
