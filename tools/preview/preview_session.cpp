// The preview's frame-to-frame logic.
#include "preview/preview_session.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <utility>

#include "frame_size.hpp"
#include "gl/player_functions.hpp"
#include "picture_files/file_writing.hpp"
#include "picture_files/png_file.hpp"
#include "preview/preview_title.hpp"
#include "timeline.hpp"

namespace brelvik::preview {

namespace {

using tavolune::ShaderFolder;

// The longest wait for input: the window and the folder's changes wake the loop themselves, so
// this only bounds a wait that nothing else would end.
constexpr std::chrono::milliseconds longest_idle{250};

}  // namespace

PreviewSession::PreviewSession(ShaderFolder folder, PreviewStart start, std::ostream& out,
                               std::ostream& errors)
    : out_(out),
      errors_(errors),
      target_(frame_width, frame_height, offscreen::largest_sample_count()),
      reloads_(folder, out, errors),
      scenes_(std::move(folder), reloads_.texts()),
      clock_(start.at_ms.value_or(0.0), !start.at_ms.has_value()),
      stills_(std::move(start.stills)) {
    if (!start.full_size) {
        sizes_.emplace(start.display_interval_ms);
        costs_.emplace(*sizes_, FrameCostSource::best_means());
    }
    scenes_.set_fractals_keys(reloads_.keys());
    const std::vector<std::string> failures = scenes_.failure_descriptions();
    // The preview draws black in place of a scene that does not build until a save fixes it.
    for (const std::string& failure : failures) errors_ << "brelvik-preview: " << failure << '\n';
    if (const auto& keys_failure = reloads_.keys_failure_at_start())
        errors_ << "brelvik-preview: " << *keys_failure
                << " (the demo's built-in keys drive the scene)\n";
    errors_.flush();
}

void PreviewSession::apply(const PreviewInput& input) {
    if (const auto* command = std::get_if<PreviewCommand>(&input)) {
        apply(*command);
    } else if (const auto* scrub = std::get_if<Scrub>(&input)) {
        // The clock holds still while the pointer sets the time, and every move shows a still.
        scrubbing_ = true;
        clock_.seek_to(scrub->fraction * static_cast<double>(demo_last_ms));
        still_due_ = true;
    } else {
        scrubbing_ = false;
    }
}

void PreviewSession::drawing_issued() {
    if (costs_ && played_frame_) costs_->drawing_issued();
}

void PreviewSession::frame_presented(Clock::time_point begun, Clock::time_point drawn,
                                     Clock::time_point ended) {
    meter_.frame(begun, ended);
    // A still is drawn at the full size whatever the rate: only played frames measure a size.
    if (costs_ && played_frame_) costs_->frame_presented(drawn, ended);
}

void PreviewSession::save_still() {
    if (!picture_ms_) return;
    // A frame played at a smaller size is drawn again, whole, as the capture's still.
    if (target_.drawn() != full_drawing_size) {
        target_.bind_for_drawing();
        scenes_.draw_still(*picture_ms_);
    }
    std::vector<std::uint8_t> rgb;
    target_.read_rgb(rgb);
    try {
        const std::string path = picture_files::write_new_file(
            stills_, "brelvik-" + std::to_string(std::lround(*picture_ms_)), ".png",
            picture_files::encode_png(target_.width(), target_.height(), rgb));
        out_ << path << std::endl;
    } catch (const std::exception& error) {
        errors_ << "brelvik-preview: " << error.what() << std::endl;
    }
}

void PreviewSession::apply(PreviewCommand command) {
    switch (command) {
        case PreviewCommand::toggle_playing:
            clock_.toggle_playing();
            // Paused, the picture is the capture's still, which is whole.
            if (!clock_.playing() && target_.drawn() != full_drawing_size) still_due_ = true;
            return;
        case PreviewCommand::faster:
            clock_.faster();
            return;
        case PreviewCommand::slower:
            clock_.slower();
            return;
        case PreviewCommand::hidden:
            visible_ = false;
            return;
        case PreviewCommand::save_still:
            save_still();
            return;
        case PreviewCommand::loop_start:
            clock_.set_loop_start();
            return;
        case PreviewCommand::loop_end:
            clock_.set_loop_end();
            return;
        case PreviewCommand::clear_loop:
            clock_.clear_loop();
            return;
        case PreviewCommand::shown:
            visible_ = true;
            return;
        case PreviewCommand::back_second:
            clock_.seek_by(-1000.0);
            break;
        case PreviewCommand::forward_second:
            clock_.seek_by(1000.0);
            break;
        case PreviewCommand::back_frame:
            clock_.step_frame(-1);
            break;
        case PreviewCommand::forward_frame:
            clock_.step_frame(1);
            break;
        case PreviewCommand::to_start:
        case PreviewCommand::to_balls:
            clock_.seek_to(0.0);
            break;
        case PreviewCommand::to_fractals:
            clock_.seek_to(static_cast<double>(scene_switch_ms));
            break;
        case PreviewCommand::repaint:
        case PreviewCommand::quit:
        case PreviewCommand::toggle_fullscreen:
            return;
    }
    still_due_ = true;
}

bool PreviewSession::update(Clock::time_point now) {
    if (last_update_ && !scrubbing_) {
        clock_.advance(std::chrono::duration<double, std::milli>(now - *last_update_).count());
    }
    last_update_ = now;
    const bool balls_shown = scene_for(clock_.shown_ms()).scene == SceneKind::balls;
    if (reloads_.update(now, !still_due_, {.fractals = !balls_shown, .balls = balls_shown}, scenes_,
                        target_)) {
        still_due_ = true;
    }
    if (!visible_) return false;
    if (!clock_.playing() && !still_due_) return false;
    played_frame_ = !still_due_;
    if (still_due_) {
        target_.bind_for_drawing();
        const bool timed = reloads_.take_first_frame();
        const auto drawing = Clock::now();
        scenes_.draw_still(clock_.shown_ms());
        still_due_ = false;
        if (timed) {
            gl::player_api.glFinish();
            reloads_.first_frame_drawn(Clock::now() - drawing);
        }
    } else {
        const DrawingSize size = sizes_ ? sizes_->size() : full_drawing_size;
        target_.bind_for_drawing(size);
        if (costs_) costs_->drawing_begun(now);
        scenes_.draw(clock_.shown_ms(), size);
    }
    picture_ms_ = clock_.shown_ms();
    return true;
}

std::string PreviewSession::title() const {
    return preview_title(clock_, last_update_ ? meter_.rate(*last_update_) : std::nullopt,
                         scenes_.failing_files(), target_.drawn());
}

PreviewSession::Clock::duration PreviewSession::idle_wait(Clock::time_point now) const {
    Clock::duration wait = longest_idle;
    if (const auto due = reloads_.next_due(now))
        wait = std::clamp<Clock::duration>(*due - now, {}, wait);
    return wait;
}

}  // namespace brelvik::preview
