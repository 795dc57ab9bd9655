// The take: rendered on the preview's context a few frames at a time, finished on a thread.
#include "preview/take_recorder.hpp"

#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <variant>

#include "frame_size.hpp"
#include "keys_file/demo_keys.hpp"
#include "recording/run_summary.hpp"
#include "recording/stop_request.hpp"
#include "timeline.hpp"

namespace brelvik::preview {

namespace {

// The preview's own way out of a refusal, as the capture's names --overwrite.
constexpr std::string_view preview_never_replaces =
    "which the preview never replaces; give the folder another name";

// DemoKeys::read gives either the keys or a refusal line. A refusal becomes a runtime_error
// carrying that line, so the constructor throws with one line of text.
keys_file::DemoKeys keys_of(const tavolune::ShaderFolder& folder) {
    auto read = keys_file::DemoKeys::read(folder);
    if (auto* refusal = std::get_if<std::string>(&read)) throw std::runtime_error(*refusal);
    return std::get<keys_file::DemoKeys>(std::move(read));
}

}  // namespace

// Both ends are rounded to whole milliseconds. For example, from 1234.6 to 5000.2 in the folder
// gives brelvik-take-1235-5000.mp4.
std::string TakeRecorder::first_name(const tavolune::ShaderFolder& folder, double from_ms,
                                     double to_ms) {
    return (folder.path() / ("brelvik-take-" + std::to_string(std::lround(from_ms)) + "-" +
                             std::to_string(std::lround(to_ms)) + ".mp4"))
        .string();
}

TakeRecorder::TakeRecorder(const tavolune::ShaderFolder& folder, double from_ms, double to_ms)
    : from_ms_(from_ms),
      to_ms_(to_ms),
      // The capture's frames for --from and --to at its default rate and size.
      frames_(recording::schedule_frames(from_ms, to_ms, assumed_display_hz)) {
    // Only frames marked written count towards total_. The others are rendered but never read back
    // or encoded, so written_ reaches total_ just when the last encoded frame is handed over.
    for (const recording::ScheduledFrame& frame : frames_) total_ += frame.written ? 1 : 0;
    // The keys are read first, then the renderer is built, then the encoder is started. If either
    // earlier step throws, no encoder has been started.
    const keys_file::DemoKeys keys = keys_of(folder);
    renderer_.emplace(frame_width, frame_height, folder, keys);
    video_.emplace(recording::VideoSettings{.width = frame_width,
                                            .height = frame_height,
                                            .fps = assumed_display_hz,
                                            .path = first_name(folder, from_ms, to_ms),
                                            .replacing = recording::Replacing::fresh_name,
                                            .never_replaced = preview_never_replaces});
}

// With no thread running, nothing is joined here. The renderer and the video go with the members.
TakeRecorder::~TakeRecorder() {
    if (finisher_.joinable()) {
        // The encoder's wait and the check look at the request: the thread ends within a poll.
        if (!finished_) recording::request_stop();
        // The thread uses video_, finish_error_ and finished_, so it must be joined before those
        // members are destroyed.
        finisher_.join();
        // The stop request is cleared only after the join, once no thread of this take can still
        // see it.
        recording::clear_stop_request();
    }
}

bool TakeRecorder::step(std::chrono::steady_clock::duration budget) {
    // Once there is a summary or a failure, the take is over and later calls return true without
    // doing anything.
    if (summary_ || failure_) return true;
    if (finisher_.joinable()) {
        // finished_ is set as the thread's last step, so this join only waits for the thread to
        // return.
        if (!finished_) return false;
        finisher_.join();
        // finish_error_ is read only after the join, which makes the thread's write to it visible
        // here.
        if (finish_error_) {
            try {
                std::rethrow_exception(finish_error_);
            } catch (const std::exception& error) {
                failure_ = error.what();
            }
            video_.reset();
        } else {
            summary_ = recording::run_summary(video_->path(), written_, frame_width, frame_height,
                                              video_->bytes_written());
        }
        return true;
    }
    // The loop is a do-while, so at least one frame is rendered even with a zero or negative
    // budget.
    const auto until = std::chrono::steady_clock::now() + budget;
    try {
        do {
            if (next_ == frames_.size()) {
                finish();
                // Past the last frame the encoder is finishing, but the take is not over. Later
                // calls return false until the thread sets finished_.
                return false;
            }
            const recording::ScheduledFrame& frame = frames_[next_++];
            renderer_->render(frame.elapsed_ms);
            if (!frame.written) continue;
            renderer_->read(rgb_);
            // rgb_ is moved into the writer, and the next read fills it again.
            video_->write(std::move(rgb_));
            ++written_;
        } while (std::chrono::steady_clock::now() < until);
    } catch (const std::exception& error) {
        failure_ = error.what();
        video_.reset();
        return true;
    }
    return false;
}

void TakeRecorder::finish() {
    // The renderer's programs and picture go with the preview's context still current.
    renderer_.reset();
    finisher_ = std::thread([this] {
        try {
            video_->finish();
        } catch (...) {
            finish_error_ = std::current_exception();
        }
        // finished_ is set after finish_error_, so a step that sees it true also finds any error.
        finished_ = true;
    });
}

TakeProgress TakeRecorder::progress() const {
    return {.from_ms = from_ms_,
            .to_ms = to_ms_,
            .written = written_,
            .total = total_,
            .finishing = finisher_.joinable() || summary_.has_value()};
}

}  // namespace brelvik::preview
