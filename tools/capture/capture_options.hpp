// The capture program's command line.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "recording/frame_schedule.hpp"
#include "recording/video_settings.hpp"
#include "timeline.hpp"

namespace brelvik::capture {

enum class Output { png_sequence, png_still, raw_video, mp4_video, contact_sheet };

// The frames and the quality as every recording of the timeline takes them.
using recording::chunk_of;
using recording::frames_of_range;
using recording::FrameSpan;
using recording::VideoQuality;

// Beyond these a request is a typing slip, and honouring it would only hang or exhaust memory.
inline constexpr double lowest_fps = 1.0;
inline constexpr double highest_fps = 1000.0;
inline constexpr double most_frames = 1'000'000.0;

// Chunk index of count, as a scheduler's array task numbers them: from 0.
struct Chunk {
    std::int64_t index;
    std::int64_t count;
};

struct CaptureOptions {
    Output output = Output::png_sequence;
    double from_ms = 0.0;
    double to_ms = static_cast<double>(demo_end_ms);
    double fps = assumed_display_hz;
    VideoQuality quality = VideoQuality::standard;
    int width = 1920;
    int height = 1080;
    int threads = 0;         // PNG encoder threads; 0 until parsed, then at least 1
    std::string out_path;    // the folder, file or video; "-" for raw frames on standard output
    bool overwrite = false;  // an existing .png or .mp4 is replaced
    bool past_end = false;   // times after the demo's end are drawn, not refused
    // The frames that this run renders, of the grid of the whole range: a chunk's or --frames';
    // none for the whole range.
    std::optional<Chunk> chunk;
    std::optional<FrameSpan> frames;
    bool resume = false;  // frames or a segment already whole are kept, not rendered again
    bool join = false;    // the segments of out_path joined into it, nothing rendered
    // For the frames of a video: the whole video, whose segment out_path then names.
    std::string video_path;
    // The shader folder's music muxed into the .mp4, from the first frame's time.
    bool music = false;
};

// The segment of the video at video_path that holds a chunk, or the frames of --frames.
std::string segment_path(const std::string& video_path, const std::optional<Chunk>& chunk,
                         const FrameSpan& frames);

struct OptionsError {
    std::string message;
};

struct HelpRequested {};

using ParsedOptions = std::variant<CaptureOptions, OptionsError, HelpRequested>;

ParsedOptions parse_capture_options(const std::vector<std::string>& arguments);

extern const std::string capture_usage;

}  // namespace brelvik::capture
