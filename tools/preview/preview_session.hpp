// The preview's state between frames: the clock and the input, the scenes, the picture and its
// stills.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include "gl_toolkit/render_target.hpp"
#include "keys_file/keys_editor.hpp"
#include "playback/drawing_size_controller.hpp"
#include "playback/frame_cost_source.hpp"
#include "preview/error_panel_text.hpp"
#include "preview/frame_meter.hpp"
#include "preview/frame_times.hpp"
#include "preview/key_selection.hpp"
#include "preview/keys_view.hpp"
#include "preview/music_playback.hpp"
#include "preview/panels_view.hpp"
#include "preview/preview_clock.hpp"
#include "preview/preview_command.hpp"
#include "preview/preview_scenes.hpp"
#include "preview/scene_reloads.hpp"
#include "preview/take_recorder.hpp"
#include "tavolune/shader_folder.hpp"
#include "timeline.hpp"

namespace brelvik::preview {

// How a session starts.
struct PreviewStart {
    std::optional<double> at_ms;  // paused there; without it, playing from 0
    std::string stills = ".";     // the folder that S writes stills into
    // While playing, frames are drawn at the size that keeps the display's rate (a still always at
    // the full size); with full_size, every frame at the full size whatever it costs.
    bool full_size = false;
    double display_interval_ms = assumed_display_interval_ms;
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
    // An edit of the keys file from the overlay: written whole, and the scene drawn with the new
    // keys at the next update, without waiting for the folder's news of the write. A refusal is
    // said once on errors and shown in the overlay until the next edit that is done.
    void apply(const KeysEdit& edit);
    // The picture drawn by the last update has all been issued: call before its present, and read
    // the clock after it (with a fence it waits until the drawing is done).
    void drawing_issued();
    // The picture drawn by the last update reached the screen: the update's time, the time read
    // after drawing_issued and the time after the present. The drawing's cost sets the size, the
    // whole frame's time the title.
    void frame_presented(Clock::time_point begun, Clock::time_point drawn, Clock::time_point ended);
    // Moves the clock on to now, takes in changed files, and draws a frame when the picture is
    // seen and playing, or a seek or a reload changed it; whether a new picture was drawn.
    bool update(Clock::time_point now);

    std::string title() const;
    // What the keys overlay draws: the keys driving the scene, the time shown, the key chosen,
    // the last refusal and whether there is anything to undo or redo.
    KeysView keys_view() const;
    // What the window's panels draw: the files that do not build (and a refused keys file), the
    // key list while F1 or ? has it shown, and the frame figures while H has them shown.
    PanelsView panels_view() const;
    // Whether what the overlay shows changed without a new picture (a refusal, the keys chosen),
    // so that the window is presented again at once; asked once.
    bool take_redraw() { return std::exchange(redraw_, false); }
    // How long the caller may wait for input before the next update is due.
    Clock::duration idle_wait(Clock::time_point now) const;
    // Readable when the shader folder has news: a loop may wait on it beside its input.
    int change_descriptor() const { return reloads_.descriptor(); }
    const gl_toolkit::RenderTarget& picture() const { return target_; }
    // The live reload's record: how many, whether one is under way, when the last began.
    const SceneReloads& reloads() const { return reloads_; }
    // The music beside the shaders, played with the clock: its waveform, empty without one.
    const MusicPlayback& music() const { return music_; }

private:
    void save_still();
    // R: a take of the loop's range starts, or the one under way is abandoned.
    void record_take();
    // A step of the take under way, which the preview's drawing waits for; whether the window
    // is to show its progress again.
    bool step_take();
    // After the editor was asked: its refusal, if any, said and kept; its keys to the scene.
    void edited(const std::optional<std::string>& refusal);
    // The chosen key, dropped when its track no longer has it.
    void keep_selection_valid();
    // An edit of many keys at once, as one step of undo (or of the drag under way), the keys it
    // leaves chosen.
    void selection_edited(const SelectionResult& result, bool dragging = false);
    // The keys chosen, moved on their inputs by the time.
    void move_selection_by(float time_delta);
    // The error panels made again when what fails has changed.
    void refresh_error_panels();
    // The scene under the playhead, whose keys the overlay shows and edits, its editor, its keys
    // and the demo time at its scene time 0.
    tavolune::KeysScene shown_scene() const;
    keys_file::KeysEditor& editor() {
        return shown_scene() == tavolune::KeysScene::balls ? balls_editor_ : editor_;
    }
    const keys_file::KeysEditor& editor() const {
        return shown_scene() == tavolune::KeysScene::balls ? balls_editor_ : editor_;
    }
    const tavolune::SceneKeys& shown_keys() const { return reloads_.keys_of(shown_scene()); }
    float part_start_ms() const;
    // Once the playhead is in the other scene, what was chosen in the one before is let go.
    void follow_scene();

    std::ostream& out_;
    std::ostream& errors_;
    // Where R's takes are drawn from and written.
    tavolune::ShaderFolder folder_;
    gl_toolkit::RenderTarget target_;
    // The folder is watched, and the texts taken in, before the scenes are built from them.
    SceneReloads reloads_;
    // Edit the files that the reloads watch, from the keys they read at start: the fractals' and
    // the balls'.
    keys_file::KeysEditor editor_;
    keys_file::KeysEditor balls_editor_;
    // The scene whose keys the selection, the track chosen and a drag are of.
    tavolune::KeysScene edited_scene_ = tavolune::KeysScene::balls;
    MusicPlayback music_;
    PreviewScenes scenes_;
    PreviewClock clock_;
    std::string stills_;
    FrameMeter meter_;
    // None with full_size.
    std::optional<DrawingSizeController> sizes_;
    std::optional<FrameCostSource> costs_;
    std::optional<Clock::time_point> last_update_;
    bool playing_at_last_update_ = false;
    // The time of the picture in the target, once one is drawn.
    std::optional<float> picture_ms_;
    bool scrubbing_ = false;
    // After a seek or a reload the next picture is drawn as the capture draws a still.
    bool still_due_ = true;
    // The last picture drawn was a played frame, not a still.
    bool played_frame_ = false;
    bool visible_ = true;
    std::optional<KeyPlace> selected_;
    KeySelection selection_;
    // The track last pressed on the overlay, where a paste goes.
    std::optional<std::size_t> active_track_;
    KeyClip clip_;
    // The keys as a drag of many keys found them: each of its steps moves them from there.
    std::optional<tavolune::SceneKeys> drag_origin_;
    bool redraw_ = false;
    std::string refusal_;
    // What the keys view's free uniforms point into, and the shader text and keys they were
    // made from.
    mutable std::vector<std::string> free_uniforms_;
    mutable std::string free_uniforms_text_;
    mutable tavolune::SceneKeys free_uniforms_keys_;
    mutable bool free_uniforms_made_ = false;
    mutable tavolune::KeysScene free_uniforms_scene_ = tavolune::KeysScene::fractals;
    // The reloads' count of keys taken from saves, when the editor last looked at the file.
    std::uint64_t keys_saves_seen_ = 0;
    double display_interval_ms_;
    // The failures the panels were made from, and the panels.
    std::string panels_made_from_;
    std::vector<ErrorPanelText> error_panels_;
    bool help_shown_ = false;
    bool figures_shown_ = false;
    // The times between played frames presented one after the other.
    FrameTimes frame_times_;
    std::optional<Clock::time_point> last_played_presented_;
    // Released before the scenes, on the same context.
    std::unique_ptr<TakeRecorder> take_;
    std::int64_t take_shown_ = -1;
};

}  // namespace brelvik::preview
