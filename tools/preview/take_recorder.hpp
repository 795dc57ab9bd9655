// A take: the loop's range written as a video beside the shaders, frame-exact, by the capture's
// own schedule, renderer and video writer, between the preview's frames.
#pragma once

#include <atomic>
#include <chrono>
#include <exception>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "preview/take_progress.hpp"
#include "recording/frame_schedule.hpp"
#include "recording/mp4_video.hpp"
#include "recording/timeline_renderer.hpp"
#include "tavolune/shader_folder.hpp"

namespace brelvik::preview {

class TakeRecorder {
public:
    // The first name tried for a take of the range in the folder; a taken one is never replaced.
    static std::string first_name(const tavolune::ShaderFolder& folder, double from_ms,
                                  double to_ms);

    // Reads the folder's shaders and keys as the capture does and starts the encoder, on the
    // current context (its drawing prepared), which the take draws on between the preview's
    // frames. Throws with one line when the take cannot start: a file that does not build, a
    // refused keys file, no ffmpeg, a folder that cannot be written.
    TakeRecorder(const tavolune::ShaderFolder& folder, double from_ms, double to_ms);
    // A take not yet written is abandoned: the encoder is stopped and nothing of it stays.
    ~TakeRecorder();
    TakeRecorder(const TakeRecorder&) = delete;
    TakeRecorder& operator=(const TakeRecorder&) = delete;

    // Renders the next frames for about budget, at least one, on the current context; once all
    // are rendered, the video is finished on a thread of its own, so the window stays live while
    // ffmpeg ends and the file is checked. Whether the take is over, written or failed.
    bool step(std::chrono::steady_clock::duration budget);
    TakeProgress progress() const;
    // Once over: the capture's closing line, or why nothing was written.
    const std::optional<std::string>& summary() const { return summary_; }
    const std::optional<std::string>& failure() const { return failure_; }

private:
    void finish();

    double from_ms_;
    double to_ms_;
    std::vector<recording::ScheduledFrame> frames_;
    std::size_t next_ = 0;
    std::int64_t total_ = 0;
    std::int64_t written_ = 0;
    std::optional<recording::TimelineRenderer> renderer_;
    std::optional<recording::Mp4Video> video_;
    std::vector<std::uint8_t> rgb_;
    std::thread finisher_;
    std::atomic<bool> finished_{false};
    std::exception_ptr finish_error_;
    std::optional<std::string> summary_;
    std::optional<std::string> failure_;
};

}  // namespace brelvik::preview
