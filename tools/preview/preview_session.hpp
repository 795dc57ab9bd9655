// The preview's state between frames: the clock, the scenes and their reloads, the picture.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <ostream>
#include <set>
#include <string>

#include "frame_meter.hpp"
#include "preview_clock.hpp"
#include "preview_command.hpp"
#include "preview_scenes.hpp"
#include "reload_planner.hpp"
#include "render_target.hpp"
#include "shader_folder_watcher.hpp"
#include "tavolune/shader_folder.hpp"

namespace brelvik::preview {

// How a session starts.
struct PreviewStart {
    std::optional<double> at_ms;  // paused there; without it, playing from 0
    std::string stills = ".";     // the folder that S writes stills into
    bool once = false;            // play to the end once and finish, as a viewer watches
};

class PreviewSession {
public:
    using Clock = std::chrono::steady_clock;

    // Needs a current context with both entry-point tables loaded and its drawing prepared at the
    // frame size (prepare_drawing). Builds the scenes from the shader folder and watches it.
    // Reloads and stills are reported on out, failures on errors.
    PreviewSession(tavolune::ShaderFolder folder, PreviewStart start, std::ostream& out,
                   std::ostream& errors);

    // Any input but quit, repaint and toggle_fullscreen, which are the window's business.
    void apply(const PreviewInput& input);
    void apply(PreviewCommand command);
    // The picture drawn by the last update reached the screen: the frame's time, for the title.
    void frame_presented(Clock::time_point begun, Clock::time_point ended);
    // Played to the end once, when started so.
    bool finished() const { return clock_.finished(); }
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
    // A rebuild still has a scene off screen to do, at the next update.
    bool rebuilding() const { return pending_.has_value(); }
    // When the last rebuild began, for the reload benchmark.
    Clock::time_point last_rebuild_start() const { return last_rebuild_start_; }

private:
    void take_in_changes(Clock::time_point now);
    void save_still();
    void rebuild_after_change(const std::string& file_name);
    void rebuild_part(tavolune::SceneSet scenes, bool on_screen);
    void finish_rebuild();
    void report_failures(const std::vector<std::string>& failures);
    // After a save of the balls' file that builds: said once per uniform for the whole session,
    // since a maker who keeps editing it knows by then.
    void report_overwritten_initialisers();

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
    std::string stills_;
    FrameMeter meter_;
    std::optional<Clock::time_point> last_update_;
    // The time of the picture in the target, once one is drawn.
    std::optional<float> picture_ms_;
    bool scrubbing_ = false;
    // After a seek or a reload the next picture is drawn as the capture draws a still.
    bool still_due_ = true;
    bool visible_ = true;
    // A rebuild whose scene off screen waits for the new picture to be presented.
    struct PendingRebuild {
        std::string file;
        tavolune::SceneSet left;
        tavolune::SceneSet attempted{};
        tavolune::SceneSet built{};
        Clock::duration build_time{};
        Clock::duration first_frame_time{};
        bool counted = false;  // in reloads(), from its first new program on
    };
    std::optional<PendingRebuild> pending_;
    // The next still shows a program never drawn before: its time is the rebuild's first frame.
    bool time_next_draw_ = false;
    std::uint64_t reloads_ = 0;
    std::set<std::string> noticed_initialisers_;
    Clock::time_point last_rebuild_start_{};
};

}  // namespace brelvik::preview
