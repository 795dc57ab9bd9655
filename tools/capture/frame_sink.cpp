// The frame sinks of the capture program.
#include "capture/frame_sink.hpp"

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "capture/chunk_folder.hpp"
#include "capture/ordered_writer.hpp"
#include "capture/video_segment.hpp"
#include "file_writing/file_writing.hpp"
#include "file_writing/output_refused.hpp"
#include "picture_files/png_file.hpp"
#include "recording/mp4_video.hpp"
#include "recording/output_lock.hpp"

namespace brelvik::capture {

using recording::OutputLock;

using file_writing::foreign_node;
using file_writing::OutputRefused;
using file_writing::writable_file_target;
using file_writing::write_all;
using picture_files::encode_png;
using picture_files::write_png;

namespace {

// A sequence's file name, "frame-" and five digits or more, then ".png" or ".png.partial", or a
// frame's temporary file beside it: a folder holding any of them holds another capture's frames.
bool is_sequence_file_name(std::string_view name) {
    if (const auto beside = file_writing::aside_of(name)) return is_sequence_file_name(*beside);
    constexpr std::string_view prefix = "frame-";
    if (!name.starts_with(prefix)) return false;
    name.remove_prefix(prefix.size());
    std::size_t digits = 0;
    while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9') ++digits;
    name.remove_prefix(digits);
    return digits >= 5 && (name == ".png" || name == ".png.partial");
}

// Frames from two captures in one folder look like one capture and are not: an interrupted run
// would leave new frames before stale ones, numbered without a gap.
void refuse_folder_of_another_capture(const std::filesystem::path& folder) {
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (!is_sequence_file_name(name)) continue;
        if (const char* node = foreign_node(entry->path().string())) {
            throw OutputRefused("cannot write frames into " + folder.string() + ": " + name +
                                " in it is " + node +
                                ", which the capture never replaces; give another folder");
        }
        throw std::runtime_error("the folder " + folder.string() +
                                 " already holds frames of another capture (" + name +
                                 "); empty it or give another folder");
    }
}

class PngSequence : public FrameSink {
public:
    // A chunk's frames go into a folder that the other chunks of its capture share.
    PngSequence(std::string folder, int width, int height, int threads,
                const CaptureIdentity* identity, const std::optional<FrameSpan>& frames)
        : folder_(std::move(folder)),
          writer_(
              [this, width, height](const std::vector<std::uint8_t>& rgb) {
                  std::vector<std::uint8_t> png = encode_png(width, height, rgb);
                  bytes_ += png.size();
                  return png;
              },
              static_cast<std::size_t>(threads), 2 * static_cast<std::size_t>(threads)) {
        // A link to a folder, or to where one is to be, stays a link: the frames go where it leads.
        const std::string target = file_writing::linked_target(folder_);
        if (const char* node = foreign_node(target)) {
            throw OutputRefused("cannot write frames into " + folder_ + ": it is " + node +
                                ", which the capture never replaces; give another folder");
        }
        std::error_code error;
        if (std::filesystem::exists(target, error) &&
            !std::filesystem::is_directory(target, error)) {
            throw std::runtime_error("cannot write frames into " + folder_ +
                                     ": it is a file, and a sequence needs a folder");
        }
        std::filesystem::create_directories(target, error);
        if (error)
            throw std::runtime_error("cannot create the folder " + folder_ + ": " +
                                     error.message());
        lock_.emplace(OutputLock::of_folder(folder_, identity != nullptr));
        if (identity != nullptr && frames) {
            chunk_.emplace(folder_, *identity, *frames);
        } else {
            refuse_folder_of_another_capture(folder_);
        }
        if (const int failure = file_writing::folder_refuses_files(folder_)) {
            throw std::runtime_error("cannot write frames into " + folder_ + ": " +
                                     std::strerror(failure));
        }
    }
    void write(std::int64_t index, std::vector<std::uint8_t> rgb) override {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%05lld.png", static_cast<long long>(index));
        writer_.write((std::filesystem::path(folder_) / name).string(), std::move(rgb));
    }
    void finish() override { writer_.finish(); }
    void abandon() override { writer_.abandon(); }
    std::uintmax_t bytes_written() const override { return bytes_; }

private:
    std::string folder_;
    // Counted by the writer's threads, before the writer is made.
    std::atomic<std::uintmax_t> bytes_{0};
    // Held until the writer has landed or dropped its last frame: declared before it, so
    // destroyed after it.
    std::optional<OutputLock> lock_;
    std::optional<ChunkFolder> chunk_;
    OrderedWriter writer_;
};

// Kept until finish(), so that an interrupt after the frame leaves no file.
class PngStill : public FrameSink {
public:
    PngStill(std::string path, int width, int height, bool overwrite)
        : path_(std::move(path)), width_(width), height_(height) {
        target_ = writable_file_target(path_, picture_files::capture_never_replaces);
        refuse_replacing(target_, path_, overwrite);
    }
    void write(std::int64_t, std::vector<std::uint8_t> rgb) override { rgb_ = std::move(rgb); }
    void finish() override {
        write_png(path_, width_, height_, rgb_);
        std::error_code ignored;
        bytes_ = std::filesystem::file_size(target_, ignored);
    }
    std::uintmax_t bytes_written() const override { return bytes_; }

private:
    std::string path_;
    std::string target_;
    std::uintmax_t bytes_ = 0;
    int width_;
    int height_;
    std::vector<std::uint8_t> rgb_;
};

// The shared video writer as a sink of the capture's.
class VideoSink : public FrameSink {
public:
    VideoSink(const CaptureOptions& options, const std::string& comment)
        : video_(video_settings_of(options), comment) {}
    void write(std::int64_t, std::vector<std::uint8_t> rgb) override {
        video_.write(std::move(rgb));
    }
    void finish() override { video_.finish(); }
    std::uintmax_t bytes_written() const override { return video_.bytes_written(); }

private:
    recording::Mp4Video video_;
};

class RawFrames : public FrameSink {
public:
    RawFrames() {
        // A reader that goes away must show up as a write error, not end the process silently.
        std::signal(SIGPIPE, SIG_IGN);
        if (::isatty(STDOUT_FILENO)) {
            throw std::runtime_error(
                "raw frames are binary: send standard output to a file or a pipe (ffmpeg -f "
                "rawvideo ...)");
        }
    }
    void write(std::int64_t, std::vector<std::uint8_t> rgb) override {
        write_all(STDOUT_FILENO, rgb.data(), rgb.size(), "standard output");
        bytes_ += rgb.size();
    }
    std::uintmax_t bytes_written() const override { return bytes_; }

private:
    std::uintmax_t bytes_ = 0;
};

}  // namespace

recording::VideoSettings video_settings_of(const CaptureOptions& options) {
    return {.width = options.width,
            .height = options.height,
            .fps = options.fps,
            .quality = options.quality,
            .path = options.out_path,
            .replacing = options.overwrite ? recording::Replacing::replaced
                                           : recording::Replacing::refused,
            .never_replaced = picture_files::capture_never_replaces};
}

std::unique_ptr<FrameSink> make_frame_sink(const CaptureOptions& options,
                                           const CaptureIdentity* identity) {
    switch (options.output) {
        case Output::png_still:
            return std::make_unique<PngStill>(options.out_path, options.width, options.height,
                                              options.overwrite);
        case Output::raw_video:
            return std::make_unique<RawFrames>();
        case Output::mp4_video:
            return std::make_unique<VideoSink>(
                options, identity != nullptr && options.frames
                             ? VideoSegment::comment(*identity, *options.frames, options.chunk)
                             : std::string());
        case Output::png_sequence:
            return std::make_unique<PngSequence>(options.out_path, options.width, options.height,
                                                 options.threads, identity, options.frames);
        case Output::contact_sheet:
            break;
    }
    throw std::logic_error("no frame sink for a contact sheet");
}

}  // namespace brelvik::capture
