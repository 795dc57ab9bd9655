// Reading and describing a video's segments.
#include "capture/video_segment.hpp"

#include <charconv>
#include <chrono>
#include <sstream>

#include "recording/child_program.hpp"

namespace brelvik::capture {

using recording::ChildProgram;

namespace {

using namespace std::chrono_literals;

// -count_packets makes ffprobe read the whole file, so the probe's time grows with the segment's
// length; this limit bounds it.
constexpr auto probe_limit = 2min;

// The whole text must be one integer: "12a" and "" give nothing, and a leading '-' is accepted.
std::optional<std::int64_t> whole(std::string_view text) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The split is at the first separator: "10-19" with '-' gives {10, 19}.
std::optional<std::pair<std::int64_t, std::int64_t>> pair_of(std::string_view text, char between) {
    const auto at = text.find(between);
    if (at == std::string_view::npos) return std::nullopt;
    const auto first = whole(text.substr(0, at));
    const auto second = whole(text.substr(at + 1));
    if (!first || !second) return std::nullopt;
    return std::pair{*first, *second};
}

}  // namespace

std::string VideoSegment::comment(const CaptureIdentity& identity, const FrameSpan& frames,
                                  const std::optional<Chunk>& chunk) {
    // For chunk 1 of 4 holding frames 25-49 the comment is the identity text followed by
    // "|25-49|1/4"; without a chunk the last field is "-".
    return identity.text() + "|" + std::to_string(frames.first) + "-" +
           std::to_string(frames.last) + "|" +
           (chunk ? std::to_string(chunk->index) + "/" + std::to_string(chunk->count) : "-");
}

std::optional<VideoSegment> VideoSegment::read(const std::string& ffprobe,
                                               const std::string& path) {
    // ffprobe prints key=value lines for the first video stream's packet count and the container's
    // comment tag.
    ChildProgram probe(
        {ffprobe, "-v", "error", "-select_streams", "v:0", "-count_packets", "-show_entries",
         "stream=nb_read_packets:format_tags=comment", "-of", "default=noprint_wrappers=1", path},
        {.read_output = true, .keep_errors = true});
    if (probe.wait(probe_limit) != 0) return std::nullopt;
    VideoSegment segment;
    segment.path = path;
    std::string comment;
    std::istringstream lines(probe.output());
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("nb_read_packets=")) {
            // 16 is the length of "nb_read_packets="; an unparsable count becomes -1, which
            // matches no frame count, so checked_segments refuses it.
            segment.packets = whole(line.substr(16)).value_or(-1);
        } else if (line.starts_with("TAG:comment=")) {
            comment = line.substr(12);
        }
    }
    const auto first_bar = comment.find('|');
    // The identity is everything before the first bar, and the frames are the text between the
    // first and second bars.
    const auto second_bar = comment.find('|', first_bar == std::string::npos ? 0 : first_bar + 1);
    if (first_bar == std::string::npos || second_bar == std::string::npos) return std::nullopt;
    segment.identity = comment.substr(0, first_bar);
    if (!CaptureIdentity::read(segment.identity)) return std::nullopt;
    const auto frames =
        pair_of(std::string_view(comment).substr(first_bar + 1, second_bar - first_bar - 1), '-');
    // A span whose first frame is after its last is not a segment.
    if (!frames || frames->first > frames->second) return std::nullopt;
    segment.frames = {frames->first, frames->second};
    const std::string chunk = comment.substr(second_bar + 1);
    // "-" marks a segment without chunk numbers, such as one written for --frames or a joined
    // whole.
    if (chunk != "-") {
        const auto numbers = pair_of(chunk, '/');
        if (!numbers) return std::nullopt;
        segment.chunk = Chunk{numbers->first, numbers->second};
    }
    return segment;
}

}  // namespace brelvik::capture
