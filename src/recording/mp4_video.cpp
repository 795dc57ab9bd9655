// The video sink: ffmpeg, then ffprobe over what it wrote.
#include "recording/mp4_video.hpp"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string_view>

#include "recording/stop_request.hpp"
#include "file_writing/file_writing.hpp"

namespace brelvik::recording {

using file_writing::writable_file_target;
using file_writing::write_all;

namespace {

using namespace std::chrono_literals;

// The encoder's settings, chosen by measurement (bench/README.md): at this quality the picture is
// bounded by 4:2:0 chroma and limited range, so a faster preset costs nothing visible while the
// encoder shares the cores with the software rasteriser. The master for editors keeps full chroma
// at a lower CRF.
struct EncoderSettings {
    const char* preset;
    const char* crf;
    const char* pixel_format;
    const char* profile;
};
constexpr EncoderSettings standard_settings{"ultrafast", "17", "yuv420p", "high"};
constexpr EncoderSettings high_settings{"veryfast", "12", "yuv444p", "high444"};

// ffmpeg ends within this after its input closes, even for a long 1080p video; past it, it hangs.
constexpr auto encoder_flush_limit = 10min;
constexpr auto probe_limit = 2min;
// Frames waiting for the encoder: enough to cover one slow frame, few enough to bound memory.
constexpr std::size_t feed_capacity = 2;

// The full path of an executable found on PATH, or empty.
std::string find_on_path(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return {};
    std::string_view rest(path);
    while (!rest.empty()) {
        const auto colon = rest.find(':');
        const std::string folder(rest.substr(0, colon));
        const std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    return {};
}

}  // namespace

std::string required_program(const char* name) {
    std::string path = find_on_path(name);
    if (path.empty()) {
        throw std::runtime_error(std::string("an .mp4 needs ") + name +
                                 " on PATH (Debian's ffmpeg package); without it, pipe --raw "
                                 "frames to an encoder or capture PNGs");
    }
    return path;
}

std::vector<std::string> video_encoder_arguments(const std::string& ffmpeg,
                                                 const VideoSettings& video,
                                                 const std::string& path,
                                                 const std::string& comment) {
    const EncoderSettings& settings =
        video.quality == VideoQuality::high ? high_settings : standard_settings;
    char fps[32];
    std::snprintf(fps, sizeof fps, "%.6g", video.fps);
    const std::string size = std::to_string(video.width) + "x" + std::to_string(video.height);
    // The frames are full-range RGB; they become limited-range BT.709 YUV, and the stream says so,
    // so that players and editors, which take HD video for BT.709, show the colours rendered. The
    // index goes to the front, so a player can start before the whole file has arrived.
    std::vector<std::string> arguments{
        ffmpeg,
        "-nostdin",
        "-hide_banner",
        "-loglevel",
        "error",
        "-y",
        "-f",
        "rawvideo",
        "-pix_fmt",
        "rgb24",
        "-s",
        size,
        "-r",
        fps,
        "-i",
        "pipe:0",
        "-vf",
        std::string("scale=in_range=pc:out_range=tv:out_color_matrix=bt709,format=") +
            settings.pixel_format,
        "-c:v",
        "libx264",
        "-preset",
        settings.preset,
        "-crf",
        settings.crf,
        "-profile:v",
        settings.profile,
        "-pix_fmt",
        settings.pixel_format,
        "-colorspace",
        "bt709",
        "-color_primaries",
        "bt709",
        "-color_trc",
        "bt709",
        "-color_range",
        "tv",
        "-movflags",
        "+faststart"};
    if (!comment.empty()) arguments.insert(arguments.end(), {"-metadata", "comment=" + comment});
    arguments.insert(arguments.end(), {"-f", "mp4", path});
    return arguments;
}

Mp4Video::Mp4Video(const VideoSettings& settings, const std::string& comment)
    : path_(settings.path),
      replacing_(settings.replacing),
      never_replaced_(settings.never_replaced) {
    const std::string ffmpeg = required_program("ffmpeg");
    ffprobe_ = required_program("ffprobe");
    if (replacing_ == Replacing::fresh_name) {
        // A name of its own that no one else had: the file takes a free name only when whole.
        target_ = path_;
        lock_.emplace(OutputLock::of_new_file(path_));
        partial_ = lock_->path();
    } else {
        // Written beside where a link leads, so the rename keeps the link, and two links to one
        // file share one partial file and its lock.
        target_ = writable_file_target(path_, never_replaced_);
        refuse_replacing(target_, path_, replacing_ == Replacing::replaced);
        partial_ = target_ + ".partial.mp4";
        // Two captures to one name would share the partial file: the second is refused before it
        // touches it.
        lock_.emplace(OutputLock::of_file(partial_, path_));
    }
    try {
        // An encoder that goes away must show up as a write error, not end the capture silently.
        std::signal(SIGPIPE, SIG_IGN);
        encoder_ = std::make_unique<ChildProgram>(
            // The held file by its descriptor: what becomes of the partial name cannot redirect it.
            video_encoder_arguments(ffmpeg, settings, lock_->held_path(), comment),
            ChildProgram::Streams{.feed_input = true, .keep_errors = true});
    } catch (...) {
        std::remove(partial_.c_str());
        throw;
    }
    feeder_ = std::thread([this] { feed(); });
}

Mp4Video::~Mp4Video() {
    {
        const std::lock_guard lock(mutex_);
        queue_.clear();
        input_done_ = true;
    }
    changed_.notify_all();
    // Killed before the feeder is joined, so a write blocked on a full pipe returns at once.
    encoder_.reset();
    if (feeder_.joinable()) feeder_.join();
    // Once named, the partial name may already be another capture's.
    if (!named_) std::remove(partial_.c_str());
}

void Mp4Video::feed() {
    for (;;) {
        std::vector<std::uint8_t> rgb;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return input_done_ || !queue_.empty(); });
            if (queue_.empty()) return;
            rgb = std::move(queue_.front());
        }
        try {
            write_all(encoder_->input(), rgb.data(), rgb.size(), "ffmpeg");
        } catch (...) {
            const std::lock_guard lock(mutex_);
            feed_error_ = std::current_exception();
            queue_.clear();
            changed_.notify_all();
            return;
        }
        const std::lock_guard lock(mutex_);
        queue_.pop_front();
        changed_.notify_all();
    }
}

void Mp4Video::write(std::vector<std::uint8_t> rgb) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return queue_.size() < feed_capacity || feed_error_; });
    if (feed_error_) std::rethrow_exception(feed_error_);
    queue_.push_back(std::move(rgb));
    ++frames_sent_;
    changed_.notify_all();
}

void Mp4Video::stop_feeding() {
    {
        std::unique_lock lock(mutex_);
        // Bounded by ffmpeg's pace; a Ctrl+C meanwhile is seen once the queue has drained.
        changed_.wait(lock, [this] { return queue_.empty(); });
        input_done_ = true;
    }
    changed_.notify_all();
    feeder_.join();
    if (feed_error_) std::rethrow_exception(feed_error_);
}

void Mp4Video::finish() {
    stop_feeding();
    stop_if_requested();
    encoder_->close_input();
    const int status = encoder_->wait(encoder_flush_limit);
    const std::string complaint = encoder_->last_error_line();
    if (status != 0) {
        throw std::runtime_error("ffmpeg failed to encode " + path_ +
                                 (complaint.empty() ? "" : ": " + complaint));
    }
    ChildProgram probe({ffprobe_, "-v", "error", "-select_streams", "v:0", "-count_packets",
                        "-show_entries", "stream=nb_read_packets", "-of", "csv=p=0", lock_->held_path()},
                       {.read_output = true, .keep_errors = true});
    const int probe_status = probe.wait(probe_limit);
    const std::string counted = probe.output();
    std::int64_t frames = -1;
    std::from_chars(counted.data(), counted.data() + counted.size(), frames);
    if (probe_status != 0 || frames != frames_sent_) {
        std::string reason = complaint;
        if (reason.empty()) reason = probe.last_error_line();
        if (reason.empty()) {
            reason = "the file holds " + std::to_string(frames < 0 ? 0 : frames) +
                     " frames, not the " + std::to_string(frames_sent_) + " sent";
        }
        throw std::runtime_error("ffmpeg did not finish " + path_ + ": " + reason);
    }
    stop_if_requested();
    if (replacing_ == Replacing::fresh_name) {
        path_ = target_ = lock_->name_fresh(partial_, path_);
    } else {
        lock_->name_as(partial_, target_, path_, never_replaced_);
    }
    named_ = true;
    std::error_code ignored;
    bytes_ = std::filesystem::file_size(target_, ignored);
}

}  // namespace brelvik::recording
