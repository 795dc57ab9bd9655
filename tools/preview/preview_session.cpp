// The preview's frame-to-frame logic.
#include "preview_session.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "file_writing.hpp"
#include "frame_size.hpp"
#include "offscreen_gl.hpp"
#include "png_file.hpp"
#include "preview_title.hpp"
#include "timeline.hpp"

namespace brelvik::preview {

namespace {

using tavolune::ShaderFolder;

// The longest wait for input: the window and the folder's changes wake the loop themselves, so
// this only bounds a wait that nothing else would end.
constexpr std::chrono::milliseconds longest_idle{250};

ReloadPlanner planner_with_current_texts(const ShaderFolder& folder) {
    ReloadPlanner planner;
    for (const std::string& name : ShaderFolder::file_names())
        planner.remember(name, folder.read(name));
    return planner;
}

ShaderTexts texts_of(const ReloadPlanner& planner) {
    return {planner.text_of(std::string(tavolune::fractals_shader_name)),
            planner.text_of(std::string(tavolune::balls_shader_name)),
            planner.text_of(std::string(tavolune::vertex_shader_name))};
}

// Milliseconds up to a second, then seconds: the first frame of a heavy shader on a software
// rasteriser takes seconds.
std::string duration_text(std::chrono::steady_clock::duration duration) {
    const double ms = std::chrono::duration<double, std::milli>(duration).count();
    char text[32];
    if (ms < 1000.0) {
        std::snprintf(text, sizeof text, "%.0f ms", ms);
    } else {
        std::snprintf(text, sizeof text, "%.1f s", ms / 1000.0);
    }
    return text;
}

}  // namespace

PreviewSession::PreviewSession(ShaderFolder folder, PreviewStart start, std::ostream& out,
                               std::ostream& errors)
    : out_(out),
      errors_(errors),
      folder_(std::move(folder)),
      target_(frame_width, frame_height, offscreen::largest_sample_count()),
      watcher_(folder_.path(),
               {ShaderFolder::file_names().begin(), ShaderFolder::file_names().end()}),
      planner_(planner_with_current_texts(folder_)),
      scenes_(folder_, texts_of(planner_)),
      clock_(start.at_ms.value_or(0.0), !start.at_ms.has_value()),
      stills_(std::move(start.stills)) {
    if (start.once) clock_.play_once();
    report_failures(scenes_.failure_descriptions());
}

void PreviewSession::report_overwritten_initialisers() {
    for (const auto& overwritten : scenes_.overwritten_initialisers(texts_of(planner_))) {
        if (noticed_initialisers_.insert(overwritten.uniform).second)
            out_ << "brelvik-preview: " << overwritten.line << std::endl;
    }
}

void PreviewSession::report_failures(const std::vector<std::string>& failures) {
    for (const std::string& failure : failures) errors_ << "brelvik-preview: " << failure << '\n';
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

void PreviewSession::frame_presented(Clock::time_point begun, Clock::time_point ended) {
    meter_.frame(begun, ended);
}

void PreviewSession::save_still() {
    if (!picture_ms_) return;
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
    constexpr double frame_ms = 1000.0 / still_refresh_hz;
    switch (command) {
        case PreviewCommand::toggle_playing:
            clock_.toggle_playing();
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
            clock_.seek_by(-frame_ms);
            break;
        case PreviewCommand::forward_frame:
            clock_.seek_by(frame_ms);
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

void PreviewSession::rebuild_after_change(const std::string& file_name) {
    if (pending_) {
        rebuild_part(std::exchange(pending_->left, {}), false);
        finish_rebuild();
    }
    const tavolune::SceneSet scenes = ShaderFolder::scenes_using(file_name);
    const bool balls_shown = scene_for(clock_.shown_ms()).scene == SceneKind::balls;
    // The scene on screen first; the other one (for the shared vertex shader) only once the new
    // picture has been presented, so that it adds nothing to the wait for it.
    const tavolune::SceneSet now =
        scenes & tavolune::SceneSet{.fractals = !balls_shown, .balls = balls_shown};
    pending_ = PendingRebuild{file_name, scenes - now};
    last_rebuild_start_ = Clock::now();
    if (!now.empty()) rebuild_part(now, true);
    // The line follows the new picture (whose draw is timed) at the next update.
}

void PreviewSession::rebuild_part(tavolune::SceneSet scenes, bool on_screen) {
    PendingRebuild& rebuild = *pending_;
    const auto started = Clock::now();
    const tavolune::SceneSet built = scenes_.rebuild(scenes, texts_of(planner_), rebuild.file);
    rebuild.build_time += Clock::now() - started;
    report_failures(scenes_.failure_descriptions(scenes - built));
    if (built.balls && rebuild.file == tavolune::balls_shader_name) report_overwritten_initialisers();
    rebuild.attempted = rebuild.attempted | scenes;
    rebuild.built = rebuild.built | built;
    if (built.empty()) return;
    if (!std::exchange(rebuild.counted, true)) ++reloads_;
    // The driver generates a program's code at its first draw, which can take far longer than the
    // build: it is timed apart, so that neither figure hides the other. A scene on screen is timed
    // in the still that shows it, drawn next.
    still_due_ = true;
    if (on_screen) {
        time_next_draw_ = true;
        return;
    }
    target_.bind_for_drawing();
    const auto priming = Clock::now();
    scenes_.prime(built);
    offscreen::tool_api.glFinish();
    rebuild.first_frame_time += Clock::now() - priming;
    target_.bind_for_drawing();
}

void PreviewSession::finish_rebuild() {
    const PendingRebuild rebuild = *std::exchange(pending_, std::nullopt);
    if (rebuild.built.empty()) return;
    std::string what = rebuild.file;
    if (rebuild.built != rebuild.attempted)
        what += rebuild.built.balls ? " (balls)" : " (fractals)";
    out_ << "reloaded " << what << ": built in " << duration_text(rebuild.build_time)
         << ", first frame " << duration_text(rebuild.first_frame_time) << std::endl;
}

void PreviewSession::take_in_changes(Clock::time_point now) {
    for (const FolderChange& change : watcher_.changes()) {
        planner_.noticed(change.name, now, change.complete);
    }
    for (const std::string& name : planner_.due(now)) {
        // Read once: the text compared is the text built.
        if (planner_.take_in(name, folder_.read(name))) rebuild_after_change(name);
    }
}

bool PreviewSession::update(Clock::time_point now) {
    if (last_update_ && !scrubbing_) {
        clock_.advance(std::chrono::duration<double, std::milli>(now - *last_update_).count());
    }
    last_update_ = now;
    // What a rebuild left for after the new picture: that picture has been drawn by now.
    if (pending_ && !still_due_) {
        rebuild_part(std::exchange(pending_->left, {}), false);
        finish_rebuild();
    }
    take_in_changes(now);
    if (!visible_) return false;
    if (!clock_.playing() && !still_due_) return false;
    target_.bind_for_drawing();
    if (still_due_) {
        const auto drawing = Clock::now();
        scenes_.draw_still(clock_.shown_ms(), still_refresh_hz);
        still_due_ = false;
        if (std::exchange(time_next_draw_, false) && pending_) {
            offscreen::tool_api.glFinish();
            pending_->first_frame_time += Clock::now() - drawing;
        }
    } else {
        scenes_.draw(clock_.shown_ms());
    }
    picture_ms_ = clock_.shown_ms();
    return true;
}

std::string PreviewSession::title() const {
    return preview_title(clock_, last_update_ ? meter_.rate(*last_update_) : std::nullopt,
                         scenes_.failing_files());
}

PreviewSession::Clock::duration PreviewSession::idle_wait(Clock::time_point now) const {
    if (pending_) return Clock::duration::zero();
    Clock::duration wait = longest_idle;
    if (const auto due = planner_.next_due())
        wait = std::clamp<Clock::duration>(*due - now, {}, wait);
    return wait;
}

}  // namespace brelvik::preview
