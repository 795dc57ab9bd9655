// The preview's state between frames: the clock, the scenes and their reloads, the picture.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "preview_clock.hpp"
#include "preview_command.hpp"
#include "preview_scenes.hpp"
#include "reload_planner.hpp"
#include "render_target.hpp"
#include "shader_folder_watcher.hpp"
#include "tavolune/shader_folder.hpp"

namespace brelvik::preview {

class PreviewSession {
public:
    using Clock = std::chrono::steady_clock;

    // Needs a current context with both entry-point tables loaded and its drawing prepared at the
    // frame size (prepare_drawing). Builds the scenes from the
    // shader folder and watches it. Starts paused at at_ms when given, else playing from 0.
    // Reloads are reported on out, failures on errors.
    PreviewSession(tavolune::ShaderFolder folder, std::optional<double> at_ms, std::ostream& out,
                   std::ostream& errors);

    // Any command but quit and repaint, which are the window's business.
    void apply(PreviewCommand command);
    // Moves the clock on to now, takes in changed files, and draws a frame when the picture is
    // seen and playing, or a seek or a reload changed it; whether a new picture was drawn.
    bool update(Clock::time_point now);

    std::string title() const;
    // How long the caller may wait for input before the next update is due.
    Clock::duration idle_wait(Clock::time_point now) const;
    // Readable when the shader folder has news: a loop may wait on it beside its input.
    int change_descriptor() const { return watcher_.descriptor(); }
    const offscreen::RenderTarget& picture() const { return target_; }
    // Rebuilds that made a new program, since start.
    std::uint64_t reloads() const { return reloads_; }

private:
    void take_in_changes(Clock::time_point now);
    void rebuild_after_change(const std::string& file_name);
    void report_failures(const std::vector<std::string>& failures);

    std::ostream& out_;
    std::ostream& errors_;
    tavolune::ShaderFolder folder_;
    offscreen::RenderTarget target_;
    // The folder is watched, and the texts taken in, before the scenes are built from them: a save
    // during start-up is then seen as a change, never missed.
    ShaderFolderWatcher watcher_;
    ReloadPlanner planner_;
    PreviewScenes scenes_;
    PreviewClock clock_;
    std::optional<Clock::time_point> last_update_;
    // After a seek or a reload the next picture is drawn as the capture draws a still.
    bool still_due_ = true;
    bool visible_ = true;
    std::uint64_t reloads_ = 0;
};

}  // namespace brelvik::preview
