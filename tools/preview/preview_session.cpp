// The preview's frame-to-frame logic.
#include "preview_session.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "frame_size.hpp"
#include "preview_title.hpp"
#include "tavolune/scene_program.hpp"
#include "timeline.hpp"

namespace brelvik::preview {

namespace {

// While paused, input and file changes are looked at this often.
constexpr std::chrono::milliseconds idle_poll{10};

std::filesystem::path shader_folder() {
    return std::filesystem::path(std::string(tavolune::vertex_shader_path)).parent_path();
}

std::optional<std::string> read_shader_text(const std::string& file_name) {
    std::ifstream file(shader_folder() / file_name, std::ios::binary);
    if (!file) return std::nullopt;
    std::ostringstream text;
    text << file.rdbuf();
    if (file.bad()) return std::nullopt;
    return std::move(text).str();
}

ReloadPlanner planner_with_current_texts(const std::vector<std::string>& shader_files) {
    ReloadPlanner planner;
    for (const std::string& name : shader_files) planner.remember(name, read_shader_text(name));
    return planner;
}

}  // namespace

PreviewSession::PreviewSession(std::optional<double> at_ms, std::ostream& out, std::ostream& errors)
    : out_(out),
      errors_(errors),
      target_(frame_width, frame_height, offscreen::largest_sample_count()),
      watcher_(shader_folder()),
      planner_(planner_with_current_texts(shader_files_)),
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
    seeked_ = true;
}

void PreviewSession::take_in_changes(Clock::time_point now) {
    for (const std::string& name : watcher_.changed_names(shader_files_)) {
        planner_.noticed(name, now);
    }
    for (const std::string& name : planner_.due(now, read_shader_text)) {
        const auto started = Clock::now();
        const std::vector<std::string> failures = scenes_.rebuild(scenes_using(name), name);
        const auto took =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
        report_failures(failures);
        if (failures.empty()) {
            out_ << "reloaded " << name << " in " << took.count() << " ms" << std::endl;
            ++reloads_;
        }
        // A failed rebuild changes nothing on screen, but the title must say so; a good one shows
        // the paused time again as a still would.
        seeked_ = seeked_ || failures.empty();
    }
}

bool PreviewSession::update(Clock::time_point now) {
    if (last_update_) {
        clock_.advance(std::chrono::duration<double, std::milli>(now - *last_update_).count());
    }
    last_update_ = now;
    take_in_changes(now);
    if (!clock_.playing() && !seeked_) return false;
    target_.bind_for_drawing();
    if (seeked_) {
        scenes_.draw_still(clock_.shown_ms(), preview_refresh_hz);
        seeked_ = false;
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
