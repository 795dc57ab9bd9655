// A segment of a video made in chunks, as its own metadata describes it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "capture/capture_identity.hpp"
#include "capture/capture_options.hpp"
#include "recording/frame_schedule.hpp"

namespace brelvik::capture {

struct VideoSegment {
    std::string path;
    std::string identity;  // CaptureIdentity::text() of the capture it belongs to
    FrameSpan frames;
    std::optional<Chunk> chunk;
    std::int64_t packets = 0;  // as ffprobe counts them

    // The comment that the encoder writes into a segment of these frames.
    static std::string comment(const CaptureIdentity& identity, const FrameSpan& frames,
                               const std::optional<Chunk>& chunk);
    // The segment at path, read with ffprobe; nothing for a file that is not a segment of ours.
    static std::optional<VideoSegment> read(const std::string& ffprobe, const std::string& path);
};

}  // namespace brelvik::capture
