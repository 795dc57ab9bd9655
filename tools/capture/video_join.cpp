// Joining a chunked capture's segments with ffmpeg's concat demuxer, the stream copied.
#include "capture/video_join.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <stdexcept>
#include <vector>

#include "capture/frame_sink.hpp"
#include "capture/video_segment.hpp"
#include "file_writing/file_writing.hpp"
#include "picture_files/png_file.hpp"
#include "recording/child_program.hpp"
#include "recording/mp4_video.hpp"
#include "recording/output_lock.hpp"
#include "recording/run_summary.hpp"

namespace brelvik::capture {

using recording::ChildProgram;
using recording::OutputLock;
using recording::required_program;
using recording::run_summary;

namespace {

using namespace std::chrono_literals;

// Copying the streams is bounded by the disk, not by encoding: an hour of 8K is minutes.
constexpr auto join_limit = 30min;

// Whether the name after the video's stem is one that a chunk or --frames gives a segment:
// "chunk-K-of-N.mp4" or "frames-A-B.mp4", digits where the letters stand.
bool is_segment_name(std::string_view rest) {
    // Both lambdas take rest by reference and consume what they match, so the && chains below walk
    // the name left to right and stop at the first mismatch; digits matches only ASCII digits, so
    // signs and spaces fail.
    const auto digits = [&rest]() {
        std::size_t count = 0;
        while (count < rest.size() && rest[count] >= '0' && rest[count] <= '9') ++count;
        rest.remove_prefix(count);
        return count > 0;
    };
    const auto word = [&rest](std::string_view text) {
        if (!rest.starts_with(text)) return false;
        rest.remove_prefix(text.size());
        return true;
    };
    // For example, "chunk-2-of-4.mp4" passes, while "chunk-2-of-4.mp4.tmp" fails the final
    // comparison.
    if (word("chunk-")) return digits() && word("-of-") && digits() && rest == ".mp4";
    // Names that do not start with "chunk-" are tried only in this form: "frames-10-19.mp4"
    // passes.
    return word("frames-") && digits() && word("-") && digits() && rest == ".mp4";
}

// The segments' files beside the video, by name.
std::vector<std::string> segment_files(const std::string& video) {
    const std::filesystem::path given(video);
    // The stem drops the last four characters and adds a dot: "out/run.mp4" gives "run.", so only
    // "run.chunk-…" and "run.frames-…" names can match.
    const std::string stem =
        given.filename().string().substr(0, given.filename().string().size() - 4) + ".";
    const std::filesystem::path folder =
        given.has_parent_path() ? given.parent_path() : std::filesystem::path(".");
    std::vector<std::string> files;
    std::error_code error;
    // The error_code overloads end the loop on a folder error instead of throwing, and the error
    // is reported after the loop.
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (name.starts_with(stem) && is_segment_name(std::string_view(name).substr(stem.size())))
            files.push_back(
                (given.has_parent_path() ? folder / name : std::filesystem::path(name)).string());
    }
    if (error)
        throw std::runtime_error("cannot read the folder of " + video + ": " + error.message());
    // This name sort is only a stable order for reading; it is lexical ("chunk-10" before
    // "chunk-2"), and checked_segments sorts again by frame.
    std::sort(files.begin(), files.end());
    return files;
}

std::string span_text(const FrameSpan& span) {
    // {5, 5} gives "frame 5", and {0, 99} gives "frames 0-99".
    return span.first == span.last
               ? "frame " + std::to_string(span.first)
               : "frames " + std::to_string(span.first) + "-" + std::to_string(span.last);
}

// What is missing between the segments, in one phrase: the chunks by number where they all
// come of the same count, else the frames.
std::string missing_text(const std::vector<VideoSegment>& segments, const FrameSpan& whole,
                         const std::vector<FrameSpan>& gaps, const std::string& video) {
    // -1 marks a segment without chunk numbers; only when every segment has the same positive
    // count are the chunks named by number, and otherwise the frame gaps are listed.
    std::set<std::int64_t> counts;
    for (const VideoSegment& segment : segments)
        counts.insert(segment.chunk ? segment.chunk->count : -1);
    if (counts.size() == 1 && *counts.begin() > 0) {
        const std::int64_t count = *counts.begin();
        std::set<std::int64_t> present;
        // Dereferencing chunk is valid here, because a single positive count means that every
        // segment has one.
        for (const VideoSegment& segment : segments) present.insert(segment.chunk->index);
        std::vector<std::int64_t> missing;
        for (std::int64_t index = 0; index < count; ++index)
            if (!present.count(index)) missing.push_back(index);
        std::string text = missing.size() == 1 ? "chunk" : "chunks";
        for (std::size_t i = 0; i < missing.size(); ++i) {
            // Missing {1, 3, 4} reads "chunks 1, 3 and 4".
            text += (i == 0 ? " " : i + 1 == missing.size() ? " and " : ", ");
            text += std::to_string(missing[i]);
        }
        // The first one's file by name, which says where the others were looked for.
        return text + " of " + std::to_string(count) + (missing.size() == 1 ? " is" : " are") +
               " missing (" + segment_path(video, Chunk{missing.front(), count}, {}) +
               (missing.size() == 1 ? ")" : " and the others)");
    }
    std::string text;
    // Gaps 10-19 and 40 within 0-99 give "frames 10-19, frame 40 of frames 0-99 are in no
    // segment".
    for (std::size_t i = 0; i < gaps.size(); ++i) text += (i == 0 ? "" : ", ") + span_text(gaps[i]);
    return text + " of " + span_text(whole) +
           (gaps.size() == 1 && gaps[0].count() == 1 ? " is" : " are") + " in no segment";
}

// The segments in order, checked to be one capture's and to hold each of its frames once.
std::vector<VideoSegment> checked_segments(const std::string& ffprobe, const std::string& video) {
    const std::vector<std::string> files = segment_files(video);
    if (files.empty()) {
        // With no segment found, the message shows the name that chunk 0 of 4 would have, so the
        // user sees where and under which names segments were looked for.
        throw std::runtime_error("no segments of " + video + " to join (" +
                                 segment_path(video, Chunk{0, 4}, {}) +
                                 " and so on, written by --chunk K/N)");
    }
    std::vector<VideoSegment> segments;
    for (const std::string& file : files) {
        // read gives nothing for a file whose comment does not parse, and that is refused as
        // foreign.
        auto segment = VideoSegment::read(ffprobe, file);
        if (!segment) {
            throw std::runtime_error("cannot join " + video + ": " + file +
                                     " is not a segment of a capture");
        }
        // ffprobe's packet count must match the span that the comment claims; a file cut short, or
        // one whose count could not be read (-1), is refused here.
        if (segment->packets != segment->frames.count()) {
            throw std::runtime_error("cannot join " + video + ": " + file + " holds " +
                                     std::to_string(segment->packets) + " frames, not the " +
                                     std::to_string(segment->frames.count()) + " of its " +
                                     span_text(segment->frames));
        }
        segments.push_back(std::move(*segment));
    }
    // The overlap and gap scan below depends on this order by first frame.
    std::sort(segments.begin(), segments.end(), [](const VideoSegment& a, const VideoSegment& b) {
        return a.frames.first < b.frames.first;
    });
    // VideoSegment::read accepts only segments whose identity parses, so these reads always give a
    // value; the first segment is the reference.
    const auto identity = CaptureIdentity::read(segments.front().identity);
    for (const VideoSegment& segment : segments) {
        const std::string differs = CaptureIdentity::read(segment.identity)->difference(*identity);
        if (!differs.empty()) {
            throw std::runtime_error("cannot join " + video + ": " + segment.path +
                                     " is another capture's than " + segments.front().path +
                                     ": it differs in " + differs);
        }
    }
    const FrameSpan whole = identity->frames();
    std::vector<FrameSpan> gaps;
    // next is the first frame of the capture that no earlier segment covers.
    std::int64_t next = whole.first;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const FrameSpan& frames = segments[i].frames;
        // An overlap can only come from a second or later segment; a first segment that starts
        // before the capture is caught after the loop.
        if (frames.first < next && i > 0) {
            throw std::runtime_error("cannot join " + video + ": " + segments[i - 1].path +
                                     " and " + segments[i].path + " both hold frame " +
                                     std::to_string(frames.first) + "; remove one");
        }
        // For example, with a whole of 0-99 and segments 0-24, 50-74 and 75-99, the second segment
        // finds next at 25 and records the gap 25-49; the loop ends with next at 100, so there is
        // no tail gap.
        if (frames.first > next) gaps.push_back({next, frames.first - 1});
        next = frames.last + 1;
    }
    if (next <= whole.last) gaps.push_back({next, whole.last});
    // Sorted and free of overlaps, the segments have their smallest first frame at the front and
    // their largest last frame at the back, so these two ends bound them all.
    if (segments.back().frames.last > whole.last || segments.front().frames.first < whole.first) {
        throw std::runtime_error("cannot join " + video + ": the segments hold frames outside " +
                                 span_text(whole));
    }
    // Gaps are reported only once the span and the overlaps have passed, so the message about them
    // describes one capture's frames.
    if (!gaps.empty()) {
        throw std::runtime_error("cannot join " + video + ": " +
                                 missing_text(segments, whole, gaps, video));
    }
    return segments;
}

// A line of the concat demuxer's list: the path quoted, a quote in it closed and escaped.
std::string list_line(const std::string& path) {
    // An absolute path keeps the entry independent of how ffmpeg resolves relative entries in a
    // list.
    std::string absolute = std::filesystem::absolute(path).string();
    std::string quoted = "file '";
    for (const char c : absolute) {
        if (c == '\'') {
            // A quote closes the quoted text, adds an escaped quote and reopens: a'b becomes
            // 'a'\''b'.
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'\n";
}

// The list file, made exclusively beside the video and removed with this.
class ListFile {
public:
    ListFile(const std::string& folder, const std::vector<VideoSegment>& segments) {
        file_writing::NewFile made;
        try {
            made = file_writing::create_new_file(folder, ".brelvik-join-");
        } catch (const std::runtime_error& error) {
            throw std::runtime_error("cannot write beside " + folder + ": " + error.what());
        }
        // When the constructor throws, the destructor does not run, which is why the failed write
        // below closes and unlinks the file itself.
        path_ = made.path;
        std::string text;
        for (const VideoSegment& segment : segments) text += list_line(segment.path);
        const std::vector<std::uint8_t> bytes(text.begin(), text.end());
        try {
            file_writing::write_all(made.descriptor, bytes.data(), bytes.size(), path_.c_str());
        } catch (...) {
            ::close(made.descriptor);
            ::unlink(path_.c_str());
            throw;
        }
        ::close(made.descriptor);
    }
    // The list goes when the join's scope ends, on success or on failure.
    ~ListFile() { ::unlink(path_.c_str()); }
    // No copies, so exactly one object unlinks the file.
    ListFile(const ListFile&) = delete;
    ListFile& operator=(const ListFile&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace

void join_video(const CaptureOptions& options) {
    const std::string& video = options.out_path;
    // Both programs are looked up, and a replacement is refused, before any segment is read or any
    // file is made.
    const std::string ffmpeg = required_program("ffmpeg");
    const std::string ffprobe = required_program("ffprobe");
    const std::string target =
        file_writing::writable_file_target(video, picture_files::capture_never_replaces);
    refuse_replacing(target, video, options.overwrite);
    // Every check on the segments runs before the partial file or the list exists, so a refused
    // join leaves nothing behind.
    const std::vector<VideoSegment> segments = checked_segments(ffprobe, video);
    const auto identity = CaptureIdentity::read(segments.front().identity);
    const FrameSpan whole = identity->frames();

    const std::string partial = target + ".partial.mp4";
    // ffmpeg writes into the file held by this lock and reaches it through held_path.
    OutputLock lock = OutputLock::of_file(partial, video);
    // Once the file is named, partial no longer names it, so the cleanup below must not remove it.
    bool named = false;
    try {
        const std::filesystem::path folder = std::filesystem::path(target).parent_path();
        // The list is made in the target's folder, and an empty parent means the current
        // directory.
        const ListFile list(folder.empty() ? "." : folder.string(), segments);
        // -safe 0 admits the absolute list paths, -c copy avoids encoding again, and -map_metadata
        // -1 drops the segments' comments; the new comment names the whole span with no chunk
        // ("-"), so VideoSegment::read can read the joined file back; -f mp4 names the format
        // because the output is given as the held path.
        ChildProgram join({ffmpeg,
                           "-nostdin",
                           "-hide_banner",
                           "-loglevel",
                           "error",
                           "-y",
                           "-f",
                           "concat",
                           "-safe",
                           "0",
                           "-i",
                           list.path(),
                           "-c",
                           "copy",
                           "-map_metadata",
                           "-1",
                           "-metadata",
                           "comment=" + VideoSegment::comment(*identity, whole, std::nullopt),
                           "-movflags",
                           "+faststart",
                           "-f",
                           "mp4",
                           // The held file by its descriptor, whatever becomes of its name.
                           lock.held_path()},
                          {.keep_errors = true});
        // The wait is bounded by join_limit, and the message carries ffmpeg's last error line,
        // which keep_errors keeps.
        if (join.wait(join_limit) != 0) {
            const std::string complaint = join.last_error_line();
            throw std::runtime_error("ffmpeg failed to join " + video +
                                     (complaint.empty() ? "" : ": " + complaint));
        }
        // The joined file is probed again: its packet count must equal the whole span, and a file
        // that cannot be read counts as -1, shown as 0.
        const auto joined = VideoSegment::read(ffprobe, lock.held_path());
        const std::int64_t counted = joined ? joined->packets : -1;
        if (counted != whole.count()) {
            throw std::runtime_error("ffmpeg did not finish " + video + ": the file holds " +
                                     std::to_string(std::max<std::int64_t>(counted, 0)) +
                                     " frames, not the " + std::to_string(whole.count()) +
                                     " of the segments");
        }
        // The finished file takes the video's name only after this count check, so the video's
        // name never holds a partial join.
        lock.name_as(partial, target, video, picture_files::capture_never_replaces);
        named = true;
    } catch (...) {
        // By this point the list has already been removed by its destructor during unwinding; only
        // the partial file is left to remove.
        if (!named) std::remove(partial.c_str());
        throw;
    }
    // A size that cannot be read does not fail a join that has already finished.
    std::error_code ignored;
    std::cerr << run_summary(video, whole.count(), identity->width(), identity->height(),
                             std::filesystem::file_size(target, ignored))
              << '\n';
}

}  // namespace brelvik::capture
