// The preview's frame-to-frame logic.
#include "preview_session.hpp"

#include <algorithm>
#include <cstdio>

#include "frame_size.hpp"
#include "offscreen_gl.hpp"
#include "preview_title.hpp"
#include "timeline.hpp"

namespace brelvik::preview {

namespace {

using tavolune::ShaderFolder;

// While paused, input and file changes are looked at this often.
constexpr std::chrono::milliseconds idle_poll{10};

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

PreviewSession::PreviewSession(ShaderFolder folder, std::optional<double> at_ms, std::ostream& out,
                               std::ostream& errors)
    : out_(out),
      errors_(errors),
      folder_(std::move(folder)),
      target_(frame_width, frame_height, offscreen::largest_sample_count()),
      watcher_(folder_.path()),
      planner_(planner_with_current_texts(folder_)),
      scenes_(folder_, texts_of(planner_)),
      clock_(at_ms.value_or(0.0), !at_ms.has_value()) {
    report_failures(scenes_.failure_descriptions());
}

void PreviewSession::report_failures(const std::vector<std::string>& failures) {
    for (const std::string& failure : failures) errors_ << "brelvik-preview: " << failure << '\n';
    errors_.flush();
}

void PreviewSession::apply(PreviewCommand command) {
    constexpr double frame_ms = 1000.0 / preview_refresh_hz;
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
            return;
    }
    still_due_ = true;
}

void PreviewSession::rebuild_after_change(const std::string& file_name) {
    const tavolune::SceneSet scenes = ShaderFolder::scenes_using(file_name);
    const auto started = Clock::now();
    const tavolune::SceneSet built = scenes_.rebuild(scenes, texts_of(planner_), file_name);
    const auto build_time = Clock::now() - started;
    report_failures(scenes_.failure_descriptions(
        {.fractals = scenes.fractals && !built.fractals, .balls = scenes.balls && !built.balls}));
    if (!built.fractals && !built.balls) return;

    // The driver generates a program's code at its first draw, which can take far longer than the
    // build: it is timed apart, so that neither figure hides the other.
    target_.bind_for_drawing();
    const auto priming = Clock::now();
    scenes_.prime(built);
    offscreen::tool_api.glFinish();
    const auto first_frame_time = Clock::now() - priming;

    std::string what = file_name;
    if (built != scenes) what += built.balls ? " (balls)" : " (fractals)";
    out_ << "reloaded " << what << ": built in " << duration_text(build_time) << ", first frame "
         << duration_text(first_frame_time) << std::endl;
    ++reloads_;
    // The paused time is shown again as a still would show it.
    still_due_ = true;
}

void PreviewSession::take_in_changes(Clock::time_point now) {
    for (const std::string& name : watcher_.changed_names(
             {ShaderFolder::file_names().begin(), ShaderFolder::file_names().end()})) {
        planner_.noticed(name, now);
    }
    for (const std::string& name : planner_.due(now)) {
        // Read once: the text compared is the text built.
        if (planner_.take_in(name, folder_.read(name))) rebuild_after_change(name);
    }
}

bool PreviewSession::update(Clock::time_point now) {
    if (last_update_) {
        clock_.advance(std::chrono::duration<double, std::milli>(now - *last_update_).count());
    }
    last_update_ = now;
    take_in_changes(now);
    if (!visible_) return false;
    if (!clock_.playing() && !still_due_) return false;
    target_.bind_for_drawing();
    if (still_due_) {
        scenes_.draw_still(clock_.shown_ms(), preview_refresh_hz);
        still_due_ = false;
    } else {
        scenes_.draw(clock_.shown_ms());
    }
    return true;
}

std::string PreviewSession::title() const { return preview_title(clock_, scenes_.failing_files()); }

PreviewSession::Clock::duration PreviewSession::idle_wait(Clock::time_point now) const {
    Clock::duration wait = idle_poll;
    if (const auto due = planner_.next_due())
        wait = std::clamp<Clock::duration>(*due - now, {}, wait);
    return wait;
}

}  // namespace brelvik::preview
