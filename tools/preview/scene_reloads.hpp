// The live reload: the shader folder watched, each changed text taken in once and its scenes
// rebuilt, the one on screen first, each good rebuild timed and reported.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <ostream>
#include <set>
#include <string>

#include "gl_toolkit/render_target.hpp"
#include "keys_file/track_rules.hpp"
#include "preview/preview_scenes.hpp"
#include "preview/reload_planner.hpp"
#include "preview/shader_folder_watcher.hpp"
#include "tavolune/fractals_keys.hpp"
#include "tavolune/shader_folder.hpp"

namespace brelvik::preview {

class SceneReloads {
public:
    using Clock = std::chrono::steady_clock;

    // Watches the folder, then reads its texts: a save during start-up is then seen as a change,
    // never missed. Reloads are reported on out, failures on errors.
    SceneReloads(const tavolune::ShaderFolder& folder, std::ostream& out, std::ostream& errors);

    // The texts as last taken in, which the scenes are built from.
    ShaderTexts texts() const;
    // One file's text as last taken in.
    const import_utils::LoadedText& taken_text(std::string_view name) const {
        return planner_.text_of(std::string(name));
    }
    // The last good keys of the folder's keys file (the built-in ones before any), and why the
    // file as read at start was refused, if it was.
    const tavolune::FractalsKeys& keys() const { return keys_; }
    const std::optional<std::string>& keys_failure_at_start() const { return keys_failure_; }
    // Why the keys file's text as last read was refused, until a text of it is taken: the line
    // it blames (0 for none), the reason and the text itself.
    struct KeysRefusal {
        int line = 0;
        std::string reason;
        std::string text;
    };
    const std::optional<KeysRefusal>& keys_refusal() const { return keys_refusal_; }
    // The balls' keys (tav-balls.keys), held to the balls shader as last taken in, and why the
    // file's text was last refused.
    const tavolune::SceneKeys& balls_keys() const { return balls_keys_; }
    const std::optional<KeysRefusal>& balls_keys_refusal() const { return balls_refusal_; }
    // The notes on the balls shader's uniforms that the scene writes over, as of its last build.
    const std::vector<std::string>& balls_notes() const { return balls_notes_; }
    // Takes the notes of the scenes as built at start, reported as a save's are.
    void report_start_notes(const PreviewScenes& scenes) {
        report_overwritten_initialisers(scenes);
    }
    // Saves of the keys file that changed the keys, since start.
    std::uint64_t keys_count() const { return keys_count_; }
    // When the last new keys were handed to the scene.
    Clock::time_point last_keys_taken() const { return last_keys_taken_; }
    // Where the folder's keys file of the scene is, or would be.
    std::string keys_path(tavolune::KeysScene scene = tavolune::KeysScene::fractals) const;
    // The scene's last good keys.
    const tavolune::SceneKeys& keys_of(tavolune::KeysScene scene) const {
        return scene == tavolune::KeysScene::balls ? balls_keys_ : keys_;
    }
    // Keys that the preview's own editor has just written to the keys file: the scene has them
    // now, and the file's text is taken in as read, so that the watcher's news of the write
    // reloads nothing. A text that does not give these keys (a save from elsewhere came between)
    // is left to the watcher, which reloads it as any save.
    void take_written_keys(const tavolune::SceneKeys& keys, PreviewScenes& scenes,
                           tavolune::KeysScene scene = tavolune::KeysScene::fractals);
    // The scene's rules for its tracks, by its shader's text as last taken in.
    keys_file::TrackRules rules_of(tavolune::KeysScene scene) const;
    // Readable when the shader folder has news: a loop may wait on it beside its input.
    int descriptor() const { return watcher_.descriptor(); }

    // Before a frame: once the picture after a rebuild is drawn, the scene it left off screen is
    // rebuilt and the reload reported; then the folder's changes are taken in, and the scenes of a
    // changed text rebuilt, the one shown now first. Whether a scene on screen has a new program,
    // so that the picture must be drawn again, as a still.
    bool update(Clock::time_point now, bool picture_drawn, tavolune::SceneSet shown,
                PreviewScenes& scenes, const gl_toolkit::RenderTarget& target);
    // Whether the still about to be drawn shows a program never drawn before: its drawing is then
    // the rebuild's first frame, which the caller times and hands over. Asked once per still.
    bool take_first_frame();
    void first_frame_drawn(Clock::duration took);

    // When the next wait for a save's rest ends; at once while a rebuild has a scene left to do.
    std::optional<Clock::time_point> next_due(Clock::time_point now) const;

    // Rebuilds that made a new program, since start.
    std::uint64_t count() const { return count_; }
    // A rebuild still has a scene off screen to do, after the next picture.
    bool rebuilding() const { return pending_.has_value(); }
    // When the last rebuild began.
    Clock::time_point last_start() const { return last_start_; }

private:
    void rebuild_after_change(const std::string& file_name, tavolune::SceneSet shown,
                              PreviewScenes& scenes, const gl_toolkit::RenderTarget& target);
    // Whether something was built.
    bool rebuild_part(tavolune::SceneSet scenes, bool on_screen, PreviewScenes& built_scenes,
                      const gl_toolkit::RenderTarget& target);
    void finish_rebuild();
    // Takes in a save of the keys file, or reads its text again by the rules of a new fractals
    // shader; whether the scene now has new keys.
    bool take_keys(PreviewScenes& scenes, bool shader_changed);
    // Takes in a save of the balls' keys file, or reads its text again by the rules of a new balls
    // shader; whether the scene now has new keys.
    bool take_balls_keys(PreviewScenes& scenes, bool shader_changed);

    void report_failures(const std::vector<std::string>& failures);
    // After a save of the balls' file that builds: said once per uniform for the whole session,
    // since a maker who keeps editing it knows by then.
    void report_overwritten_initialisers(const PreviewScenes& scenes);

    std::ostream& out_;
    std::ostream& errors_;
    tavolune::ShaderFolder folder_;
    ShaderFolderWatcher watcher_;
    ReloadPlanner planner_;
    // A rebuild whose scene off screen waits for the new picture to be presented.
    struct PendingRebuild {
        std::string file;
        tavolune::SceneSet left;
        tavolune::SceneSet attempted{};
        tavolune::SceneSet built{};
        Clock::duration build_time{};
        Clock::duration first_frame_time{};
        bool counted = false;  // in count(), from its first new program on
    };
    std::optional<PendingRebuild> pending_;
    bool first_frame_due_ = false;
    std::uint64_t count_ = 0;
    Clock::time_point last_start_{};
    std::set<std::string> noticed_initialisers_;
    std::vector<std::string> balls_notes_;
    tavolune::FractalsKeys keys_;
    std::optional<std::string> keys_failure_;
    std::optional<KeysRefusal> keys_refusal_;
    tavolune::SceneKeys balls_keys_ = tavolune::SceneKeys::built_in(tavolune::KeysScene::balls);
    std::optional<KeysRefusal> balls_refusal_;
    std::uint64_t keys_count_ = 0;
    Clock::time_point last_keys_taken_{};
};

}  // namespace brelvik::preview
