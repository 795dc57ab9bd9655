// A video through ffmpeg: frames into its pipe, and the file checked before it takes its name.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "recording/child_program.hpp"
#include "recording/output_lock.hpp"
#include "recording/video_settings.hpp"

namespace brelvik::recording {

// ffmpeg's command line for frames of the settings' size and rate into the file at path, with the
// comment in its metadata where there is one.
std::vector<std::string> video_encoder_arguments(const std::string& ffmpeg,
                                                 const VideoSettings& settings,
                                                 const std::string& path,
                                                 const std::string& comment = {});

// The full path of the program found on PATH; throws with one line naming the package when none.
std::string required_program(const char* name);

// RGB frames, top row first, into an .mp4 that is whole under its name or absent.
class Mp4Video {
public:
    // Throws std::runtime_error with one line when ffmpeg or ffprobe is missing or the file cannot
    // be written, and file_writing::OutputRefused when what stands at the path is never replaced.
    // A segment's comment says which capture's frames it holds.
    Mp4Video(const VideoSettings& settings, const std::string& comment = {});
    ~Mp4Video();
    Mp4Video(const Mp4Video&) = delete;
    Mp4Video& operator=(const Mp4Video&) = delete;

    // Waits while the encoder is two frames behind.
    void write(std::vector<std::uint8_t> rgb);
    // The file takes its name only once ffmpeg has ended well and ffprobe finds every frame sent in
    // it: ffmpeg has been seen to exit 0 after failing to write the file's index on a full disk.
    // A stop requested meanwhile (stop_request.hpp) ends it with Interrupted, leaving no file.
    void finish();
    std::uintmax_t bytes_written() const { return bytes_; }
    std::int64_t frames_written() const { return frames_sent_; }
    // The name the file took, once finished: the one given, or with a fresh name the one found.
    const std::string& path() const { return path_; }

private:
    // Feeds the encoder on a thread of its own, so the next frame renders while ffmpeg takes this
    // one in: a pipe holds a small part of a frame, and the write would otherwise wait for ffmpeg.
    void feed();
    // Hands the frames still queued to the encoder and ends the feeding; throws its error.
    void stop_feeding();

    std::string path_;
    Replacing replacing_;
    std::string_view never_replaced_;
    // Where path_ leads, and its partial file beside it.
    std::string target_;
    std::string partial_;
    // Held on the partial file from before ffmpeg starts until it has its name or is removed.
    std::optional<OutputLock> lock_;
    bool named_ = false;
    std::string ffprobe_;
    std::unique_ptr<ChildProgram> encoder_;
    std::int64_t frames_sent_ = 0;
    std::uintmax_t bytes_ = 0;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::vector<std::uint8_t>> queue_;
    bool input_done_ = false;
    std::exception_ptr feed_error_;
    std::thread feeder_;
};

}  // namespace brelvik::recording
