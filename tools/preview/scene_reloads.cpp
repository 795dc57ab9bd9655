// Taking in saved shader files and rebuilding their scenes.
#include "preview/scene_reloads.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "gl/player_functions.hpp"
#include "keys_file/keys_file.hpp"

namespace brelvik::preview {

namespace {

using tavolune::KeysScene;
using tavolune::SceneSet;
using tavolune::ShaderFolder;

ReloadPlanner planner_with_current_texts(const ShaderFolder& folder) {
    ReloadPlanner planner;
    for (const std::string& name : ShaderFolder::file_names())
        planner.remember(name, folder.read(name));
    planner.remember(std::string(tavolune::fractals_keys_name),
                     folder.read(tavolune::fractals_keys_name));
    planner.remember(std::string(tavolune::balls_keys_name),
                     folder.read(tavolune::balls_keys_name));
    return planner;
}

// The shaders and the keys file, watched together.
std::vector<std::string> watched_files() {
    std::vector<std::string> names(ShaderFolder::file_names().begin(),
                                   ShaderFolder::file_names().end());
    names.emplace_back(tavolune::fractals_keys_name);
    names.emplace_back(tavolune::balls_keys_name);
    return names;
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

SceneReloads::SceneReloads(const ShaderFolder& folder, std::ostream& out, std::ostream& errors)
    : out_(out),
      errors_(errors),
      folder_(folder),
      watcher_(folder_.path(), watched_files()),
      planner_(planner_with_current_texts(folder_)) {
    auto read = keys_file::read_keys(folder_);
    if (auto* keys = std::get_if<tavolune::FractalsKeys>(&read)) {
        keys_ = std::move(*keys);
    } else {
        keys_ = tavolune::FractalsKeys::built_in();
        keys_failure_ = std::get<std::string>(read);
        keys_refusal_ = KeysRefusal{0, *keys_failure_, {}};
        // The reader's line and reason, where the text could be read.
        const import_utils::LoadedText text =
            folder_.read(std::string(tavolune::fractals_keys_name));
        if (const auto* read_text = std::get_if<std::string>(&text)) {
            const auto parsed = keys_file::parse_keys(
                *read_text, keys_file::folder_rules(folder_, KeysScene::fractals));
            if (const auto* error = std::get_if<keys_file::KeysError>(&parsed))
                keys_refusal_ = KeysRefusal{error->line, error->reason, *read_text};
        }
    }
    auto balls = keys_file::read_keys(folder_, KeysScene::balls);
    if (auto* keys = std::get_if<tavolune::SceneKeys>(&balls)) {
        balls_keys_ = std::move(*keys);
    } else {
        balls_refusal_ = KeysRefusal{0, std::get<std::string>(balls), {}};
        if (!keys_failure_) keys_failure_ = balls_refusal_->reason;
        const import_utils::LoadedText text = folder_.read(tavolune::balls_keys_name);
        if (const auto* read_text = std::get_if<std::string>(&text)) {
            const auto parsed = keys_file::parse_keys(
                *read_text, keys_file::folder_rules(folder_, KeysScene::balls));
            if (const auto* error = std::get_if<keys_file::KeysError>(&parsed))
                balls_refusal_ = KeysRefusal{error->line, error->reason, *read_text};
        }
    }
}

keys_file::TrackRules SceneReloads::rules_of(KeysScene scene) const {
    const import_utils::LoadedText& shader = planner_.text_of(std::string(
        scene == KeysScene::balls ? tavolune::balls_shader_name : tavolune::fractals_shader_name));
    return keys_file::TrackRules::of(scene, std::get_if<std::string>(&shader));
}

bool SceneReloads::take_balls_keys(PreviewScenes& scenes, bool shader_changed) {
    const std::string name(tavolune::balls_keys_name);
    const bool text_changed = planner_.take_in(name, folder_.read(name));
    if (!text_changed && !shader_changed) return false;
    const std::string path = folder_.path_of(name);
    const import_utils::LoadedText& text = planner_.text_of(name);
    std::error_code ignored;
    tavolune::SceneKeys keys = tavolune::SceneKeys::built_in(KeysScene::balls);
    if (std::filesystem::exists(std::filesystem::symlink_status(path, ignored))) {
        auto read = keys_file::keys_of_text(path, text, rules_of(KeysScene::balls));
        if (auto* refusal = std::get_if<std::string>(&read)) {
            // Said once a text, not again for each save of the shader while it stays refused.
            if (!balls_refusal_ || balls_refusal_->reason != *refusal)
                report_failures({*refusal + " (the last good keys stay)"});
            const auto* readable = std::get_if<std::string>(&text);
            const auto parsed = readable != nullptr
                                    ? keys_file::parse_keys(*readable, rules_of(KeysScene::balls))
                                    : keys_file::ParsedKeys{};
            const auto* error = std::get_if<keys_file::KeysError>(&parsed);
            balls_refusal_ = KeysRefusal{error != nullptr ? error->line : 0, *refusal,
                                         readable != nullptr ? *readable : std::string()};
            if (error != nullptr) balls_refusal_->reason = error->reason;
            return false;
        }
        keys = std::get<tavolune::SceneKeys>(std::move(read));
    }
    balls_refusal_.reset();
    if (keys == balls_keys_) return false;
    balls_keys_ = std::move(keys);
    scenes.set_balls_keys(balls_keys_);
    last_keys_taken_ = Clock::now();
    ++keys_count_;
    if (text_changed) out_ << "reloaded " << name << std::endl;
    return true;
}

bool SceneReloads::take_keys(PreviewScenes& scenes, bool shader_changed) {
    const std::string name(tavolune::fractals_keys_name);
    const bool text_changed = planner_.take_in(name, folder_.read(name));
    const import_utils::LoadedText& text = planner_.text_of(name);
    // A new shader reads a text again only where it has one: its refusal may have gone, or come.
    if (!text_changed && (!shader_changed || !std::holds_alternative<std::string>(text)))
        return false;
    const std::string path = folder_.path_of(name);
    if (const auto* error = std::get_if<import_utils::LoadError>(&text)) {
        report_failures({std::get<std::string>(keys_file::keys_of_text(path, text)) +
                         " (the last good keys stay)"});
        keys_refusal_ = KeysRefusal{0, error->description, {}};
        return false;
    }
    auto parsed = keys_file::parse_keys(std::get<std::string>(text), rules_of(KeysScene::fractals));
    if (const auto* error = std::get_if<keys_file::KeysError>(&parsed)) {
        if (text_changed || !keys_refusal_ || keys_refusal_->reason != error->reason)
            report_failures({keys_file::refusal_line(path, *error) + " (the last good keys stay)"});
        keys_refusal_ = KeysRefusal{error->line, error->reason, std::get<std::string>(text)};
        return false;
    }
    keys_refusal_.reset();
    if (!text_changed && std::get<tavolune::FractalsKeys>(parsed) == keys_) return false;
    keys_ = std::get<tavolune::FractalsKeys>(std::move(parsed));
    scenes.set_fractals_keys(keys_);
    last_keys_taken_ = Clock::now();
    ++keys_count_;
    out_ << "reloaded " << name << std::endl;
    return true;
}

std::string SceneReloads::keys_path(KeysScene scene) const {
    return folder_.path_of(scene == KeysScene::balls ? tavolune::balls_keys_name
                                                     : tavolune::fractals_keys_name);
}

void SceneReloads::take_written_keys(const tavolune::SceneKeys& keys, PreviewScenes& scenes,
                                     KeysScene scene) {
    const bool balls = scene == KeysScene::balls;
    if (balls) {
        balls_keys_ = keys;
        scenes.set_balls_keys(balls_keys_);
    } else {
        keys_ = keys;
        scenes.set_fractals_keys(keys_);
    }
    const std::string name(balls ? tavolune::balls_keys_name : tavolune::fractals_keys_name);
    import_utils::LoadedText text = folder_.read(name);
    const auto* written = std::get_if<std::string>(&text);
    // An undo back to no file at all leaves the demo's built-in keys, as at a start without one.
    const bool as_written =
        written != nullptr
            ? (balls ? keys_file::parse_keys(*written, rules_of(scene))
                     : keys_file::parse_keys(*written)) == keys_file::ParsedKeys(keys)
            : keys == tavolune::SceneKeys::built_in(scene) &&
                  !std::filesystem::exists(folder_.path_of(name));
    if (as_written) {
        planner_.take_in(name, std::move(text));
        (balls ? balls_refusal_ : keys_refusal_).reset();
    }
}

ShaderTexts SceneReloads::texts() const {
    return {planner_.text_of(std::string(tavolune::fractals_shader_name)),
            planner_.text_of(std::string(tavolune::balls_shader_name)),
            planner_.text_of(std::string(tavolune::vertex_shader_name))};
}

void SceneReloads::report_failures(const std::vector<std::string>& failures) {
    for (const std::string& failure : failures) errors_ << "brelvik-preview: " << failure << '\n';
    errors_.flush();
}

void SceneReloads::report_overwritten_initialisers(const PreviewScenes& scenes) {
    balls_notes_.clear();
    for (const auto& overwritten : scenes.overwritten_initialisers(texts())) {
        balls_notes_.push_back(overwritten.line);
        if (noticed_initialisers_.insert(overwritten.uniform).second)
            errors_ << "brelvik-preview: " << overwritten.line << std::endl;
    }
}

bool SceneReloads::update(Clock::time_point now, bool picture_drawn, SceneSet shown,
                          PreviewScenes& scenes, const gl_toolkit::RenderTarget& target) {
    bool redraw = false;
    // What a rebuild left for after the new picture: that picture has been drawn by now.
    if (pending_ && picture_drawn) {
        redraw = rebuild_part(std::exchange(pending_->left, {}), false, scenes, target);
        finish_rebuild();
    }
    for (const FolderChange& change : watcher_.changes()) {
        planner_.noticed(change.name, now, change.complete);
    }
    for (const std::string& name : planner_.due(now)) {
        // New keys need no program: the still drawn next writes their values before it draws.
        if (name == tavolune::fractals_keys_name) {
            redraw = take_keys(scenes, false) || redraw;
            continue;
        }
        if (name == tavolune::balls_keys_name) {
            redraw = take_balls_keys(scenes, false) || redraw;
            continue;
        }
        // Read once: the text compared is the text built.
        if (!planner_.take_in(name, folder_.read(name))) continue;
        if (pending_) {
            redraw =
                rebuild_part(std::exchange(pending_->left, {}), false, scenes, target) || redraw;
            finish_rebuild();
        }
        const SceneSet changed = ShaderFolder::scenes_using(name);
        // The scene on screen first; the other one (for the shared vertex shader) only once the
        // new picture has been presented, so that it adds nothing to the wait for it.
        const SceneSet now_built = changed & shown;
        pending_ = PendingRebuild{name, changed - now_built};
        last_start_ = Clock::now();
        if (!now_built.empty()) redraw = rebuild_part(now_built, true, scenes, target) || redraw;
        // The line follows the new picture (whose draw is timed) at a later update.
    }
    return redraw;
}

bool SceneReloads::rebuild_part(SceneSet parts, bool on_screen, PreviewScenes& scenes,
                                const gl_toolkit::RenderTarget& target) {
    PendingRebuild& rebuild = *pending_;
    const auto started = Clock::now();
    const SceneSet built = scenes.rebuild(parts, texts(), rebuild.file);
    rebuild.build_time += Clock::now() - started;
    report_failures(scenes.failure_descriptions(parts - built));
    if (built.balls && rebuild.file == tavolune::balls_shader_name) {
        report_overwritten_initialisers(scenes);
        // The balls' keys are held to the shader's uniforms: a track refused for a uniform the
        // old text lacked may be good now, and one good before may be refused.
        take_balls_keys(scenes, true);
    }
    if (built.fractals && rebuild.file == tavolune::fractals_shader_name) take_keys(scenes, true);
    rebuild.attempted = rebuild.attempted | parts;
    rebuild.built = rebuild.built | built;
    if (built.empty()) return false;
    if (!std::exchange(rebuild.counted, true)) ++count_;
    // The driver generates a program's code at its first draw, which can take far longer than the
    // build: it is timed apart, so that neither figure hides the other. A scene on screen is timed
    // in the still that shows it, drawn next.
    if (on_screen) {
        first_frame_due_ = true;
        return true;
    }
    target.bind_for_drawing();
    const auto priming = Clock::now();
    scenes.prime(built);
    gl::player_api.glFinish();
    rebuild.first_frame_time += Clock::now() - priming;
    target.bind_for_drawing();
    return true;
}

bool SceneReloads::take_first_frame() {
    return std::exchange(first_frame_due_, false) && pending_.has_value();
}

void SceneReloads::first_frame_drawn(Clock::duration took) {
    if (pending_) pending_->first_frame_time += took;
}

void SceneReloads::finish_rebuild() {
    const PendingRebuild rebuild = *std::exchange(pending_, std::nullopt);
    if (rebuild.built.empty()) return;
    std::string what = rebuild.file;
    if (rebuild.built != rebuild.attempted)
        what += rebuild.built.balls ? " (balls)" : " (fractals)";
    out_ << "reloaded " << what << ": built in " << duration_text(rebuild.build_time)
         << ", first frame " << duration_text(rebuild.first_frame_time) << std::endl;
}

std::optional<SceneReloads::Clock::time_point> SceneReloads::next_due(Clock::time_point now) const {
    if (pending_) return now;
    return planner_.next_due();
}

}  // namespace brelvik::preview
