// The preview's frame-to-frame logic.
#include "preview/preview_session.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>
#include <stdexcept>
#include <utility>

#include "file_writing/file_writing.hpp"
#include "frame_size.hpp"
#include "gl/player_functions.hpp"
#include "keys_file/track_rules.hpp"
#include "picture_files/png_file.hpp"
#include "preview/preview_title.hpp"
#include "timeline.hpp"

namespace brelvik::preview {

namespace {

using tavolune::ShaderFolder;

// The longest wait for input: the window and the folder's changes wake the loop themselves, so
// this only bounds a wait that nothing else would end.
constexpr std::chrono::milliseconds longest_idle{250};
// A take renders this long between looks at the input, so a key or a close is never kept waiting.
constexpr std::chrono::milliseconds take_step{50};
// How often a take that is finishing is looked at.
constexpr std::chrono::milliseconds take_poll{20};

}  // namespace

PreviewSession::PreviewSession(ShaderFolder folder, PreviewStart start, std::ostream& out,
                               std::ostream& errors)
    : out_(out),
      errors_(errors),
      folder_(folder),
      target_(frame_width, frame_height, gl_toolkit::largest_sample_count()),
      reloads_(folder, out, errors),
      editor_(reloads_.keys_path(), reloads_.keys(),
              reloads_.rules_of(tavolune::KeysScene::fractals)),
      balls_editor_(reloads_.keys_path(tavolune::KeysScene::balls), reloads_.balls_keys(),
                    reloads_.rules_of(tavolune::KeysScene::balls)),
      music_(folder.path(), errors),
      scenes_(std::move(folder), reloads_.texts()),
      clock_(start.at_ms.value_or(0.0), !start.at_ms.has_value()),
      stills_(std::move(start.stills)),
      display_interval_ms_(start.display_interval_ms) {
    if (!start.full_size) {
        sizes_.emplace(start.display_interval_ms);
        costs_.emplace(*sizes_, FrameCostSource::best_means());
    }
    scenes_.set_fractals_keys(reloads_.keys());
    scenes_.set_balls_keys(reloads_.balls_keys());
    reloads_.report_start_notes(scenes_);
    const std::vector<std::string> failures = scenes_.failure_descriptions();
    // The preview draws black in place of a scene that does not build until a save fixes it.
    for (const std::string& failure : failures) errors_ << "brelvik-preview: " << failure << '\n';
    if (const auto& keys_failure = reloads_.keys_failure_at_start())
        errors_ << "brelvik-preview: " << *keys_failure
                << " (the demo's built-in keys drive the scene)\n";
    errors_.flush();
    refresh_error_panels();
}

void PreviewSession::refresh_error_panels() {
    const std::vector<PreviewScenes::Failure> failures = scenes_.failures();
    const auto& keys_refusal = reloads_.keys_refusal();
    std::string made_from;
    for (const PreviewScenes::Failure& failure : failures)
        made_from += failure.file + '\n' + failure.description + '\n';
    if (keys_refusal) made_from += keys_refusal->reason + '\n' + std::to_string(keys_refusal->line);
    const auto& balls_refusal = reloads_.balls_keys_refusal();
    if (balls_refusal)
        made_from += "balls\n" + balls_refusal->reason + '\n' + std::to_string(balls_refusal->line);
    for (const std::string& note : reloads_.balls_notes()) made_from += "note\n" + note + '\n';
    if (made_from == panels_made_from_) return;
    panels_made_from_ = std::move(made_from);
    // The picture is shown again with the new panels over it: drawn again as the still it is, from
    // the programs that still build.
    still_due_ = true;
    error_panels_.clear();
    const ShaderTexts texts = reloads_.texts();
    for (const PreviewScenes::Failure& failure : failures) {
        // The text the driver's line numbers count in.
        const import_utils::LoadedText& text =
            failure.file == tavolune::balls_shader_name    ? texts.balls
            : failure.file == tavolune::vertex_shader_name ? texts.vertex
                                                           : texts.fractals;
        const auto* source = std::get_if<std::string>(&text);
        error_panels_.push_back(
            error_panel_text(failure.file, failure.log.empty() ? failure.description : failure.log,
                             source != nullptr ? std::string_view(*source) : std::string_view()));
        // A failure that is not the driver's (a file that cannot be read) blames no line.
        if (failure.log.empty()) error_panels_.back().source.clear();
    }
    if (keys_refusal) {
        const std::string name(tavolune::fractals_keys_name);
        ErrorPanelText panel = error_panel_text(
            name, keys_refusal->reason + " (the last good keys stay)", keys_refusal->text,
            keys_refusal->line > 0 ? std::optional(keys_refusal->line) : std::nullopt);
        panel.verdict = "is refused";
        if (keys_refusal->line <= 0) panel.source.clear();
        error_panels_.push_back(std::move(panel));
    }
    if (balls_refusal) {
        ErrorPanelText panel = error_panel_text(
            std::string(tavolune::balls_keys_name),
            balls_refusal->reason + " (the last good keys stay)", balls_refusal->text,
            balls_refusal->line > 0 ? std::optional(balls_refusal->line) : std::nullopt);
        panel.verdict = "is refused";
        if (balls_refusal->line <= 0) panel.source.clear();
        error_panels_.push_back(std::move(panel));
    }
    for (const std::string& note : reloads_.balls_notes()) {
        // The file's name opens the note: the heading names it already.
        const std::string file(tavolune::balls_shader_name);
        ErrorPanelText panel = error_panel_text(
            file, note.rfind(file + ": ", 0) == 0 ? note.substr(file.size() + 2) : note, {});
        panel.verdict = "has a note";
        panel.source.clear();
        error_panels_.push_back(std::move(panel));
    }
}

void PreviewSession::apply(const PreviewInput& input) {
    if (const auto* command = std::get_if<PreviewCommand>(&input)) {
        apply(*command);
    } else if (const auto* seek = std::get_if<SeekTo>(&input)) {
        clock_.seek_to(seek->ms);
        still_due_ = true;
    } else if (const auto* scrub = std::get_if<Scrub>(&input)) {
        // The clock holds still while the pointer sets the time, and every move shows a still.
        scrubbing_ = true;
        clock_.seek_to(scrub->fraction * static_cast<double>(demo_last_ms));
        still_due_ = true;
    } else if (std::holds_alternative<ScrubEnd>(input)) {
        scrubbing_ = false;
    } else if (const auto* edit = std::get_if<KeysEdit>(&input)) {
        apply(*edit);
    } else if (const auto* loop = std::get_if<LoopTo>(&input)) {
        clock_.set_loop(loop->start_ms, loop->end_ms);
        redraw_ = true;
    }
}

void PreviewSession::apply(const KeysEdit& edit) {
    follow_scene();
    const auto track = [](const KeyPlace& place) { return static_cast<int>(place.track); };
    const auto index = [](const KeyPlace& place) { return static_cast<int>(place.index); };
    // Whatever the edit, the overlay shows its outcome at once, a refusal too.
    redraw_ = true;
    if (const auto* select = std::get_if<SelectKey>(&edit)) {
        selected_ = select->key;
        selection_.clear();
        if (select->key) selection_.push_back(*select->key);
        keep_selection_valid();
    } else if (const auto* many = std::get_if<SelectKeys>(&edit)) {
        selection_ = many->keys;
        selected_ = many->chosen;
        keep_selection_valid();
    } else if (const auto* chosen_track = std::get_if<ChooseTrack>(&edit)) {
        active_track_ = chosen_track->track;
    } else if (const auto* move = std::get_if<MoveKey>(&edit)) {
        selected_ = move->key;
        selection_ = {move->key};
        edited(editor().move_key(track(move->key), index(move->key), move->time, move->value));
    } else if (const auto* shift = std::get_if<MoveSelection>(&edit)) {
        if (!drag_origin_) drag_origin_ = editor().keys();
        selection_edited(moved(*drag_origin_, selection_, shift->time_delta, shift->value_delta),
                         true);
    } else if (std::holds_alternative<EndDrag>(edit)) {
        editor().end_drag();
        drag_origin_.reset();
    } else if (const auto* time = std::get_if<SetKeyTime>(&edit)) {
        const auto& tracks = editor().keys().tracks;
        if (time->key.track < tracks.size() &&
            time->key.index < tracks[time->key.track].keys.size()) {
            // A typed time is a step of its own, apart from any drag before or after it.
            editor().end_drag();
            const float value = tracks[time->key.track].keys[time->key.index].value;
            edited(editor().move_key(track(time->key), index(time->key), time->time, value));
            editor().end_drag();
        }
    } else if (const auto* value = std::get_if<SetKeyValue>(&edit)) {
        edited(editor().set_value(track(value->key), index(value->key), value->value));
    } else if (const auto* curve = std::get_if<SetKeyCurve>(&edit)) {
        edited(editor().set_curve(track(curve->key), index(curve->key), curve->curve));
    } else if (const auto* add = std::get_if<AddKey>(&edit)) {
        int added = 0;
        const auto refusal = editor().add_key(static_cast<int>(add->track), add->time, &added);
        if (!refusal) selected_ = KeyPlace{add->track, static_cast<std::size_t>(added)};
        edited(refusal);
    } else if (const auto* add_track = std::get_if<AddTrack>(&edit)) {
        // Held to the shader as it reads now; the key holds what the program gives the uniform.
        editor().set_rules(reloads_.rules_of(shown_scene()));
        edited(editor().add_track(add_track->uniform,
                                  scenes_.uniform_value(shown_scene(), add_track->uniform)));
    } else if (const auto* remove = std::get_if<RemoveTrack>(&edit)) {
        selected_.reset();
        edited(editor().remove_track(static_cast<int>(remove->track)));
    }
}

void PreviewSession::edited(const std::optional<std::string>& refusal) {
    // Done or refused, the overlay shows the outcome at once.
    redraw_ = true;
    if (refusal) {
        // A drag refused at every move says it once.
        if (*refusal != refusal_) errors_ << "brelvik-preview: " << *refusal << std::endl;
        refusal_ = *refusal;
    } else {
        refusal_.clear();
    }
    // Even a refusal may leave new keys: one for a save from elsewhere has taken that save's.
    if (editor().keys() != shown_keys()) {
        reloads_.take_written_keys(editor().keys(), scenes_, shown_scene());
        still_due_ = true;
    }
    keep_selection_valid();
}

void PreviewSession::keep_selection_valid() {
    const auto& tracks = shown_keys().tracks;
    if (selected_ && (selected_->track >= tracks.size() ||
                      selected_->index >= tracks[selected_->track].keys.size()))
        selected_.reset();
    selection_ = valid_selection(shown_keys(), std::move(selection_));
    if (selected_ && selection_.empty()) selection_.push_back(*selected_);
}

void PreviewSession::selection_edited(const SelectionResult& result, bool dragging) {
    if (const auto* refusal = std::get_if<std::string>(&result)) {
        edited(*refusal);
        return;
    }
    const auto& edit = std::get<SelectionEdit>(result);
    const auto refusal = editor().replace_keys(edit.keys, dragging);
    if (!refusal) {
        selection_ = edit.selection;
        if (selected_ &&
            std::find(selection_.begin(), selection_.end(), *selected_) == selection_.end())
            selected_.reset();
        if (!selected_ && !selection_.empty()) selected_ = selection_.front();
    }
    edited(refusal);
}

void PreviewSession::move_selection_by(float time_delta) {
    editor().end_drag();
    selection_edited(moved(editor().keys(), selection_, time_delta, 0.0f));
}

void PreviewSession::drawing_issued() {
    if (costs_ && played_frame_) costs_->drawing_issued();
}

void PreviewSession::frame_presented(Clock::time_point begun, Clock::time_point drawn,
                                     Clock::time_point ended) {
    meter_.frame(begun, ended);
    // The graph's times are those between played frames shown one after another.
    if (played_frame_) {
        if (last_played_presented_)
            frame_times_.add(
                std::chrono::duration<float, std::milli>(ended - *last_played_presented_).count());
        last_played_presented_ = ended;
    } else {
        last_played_presented_.reset();
    }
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
        const std::string path = file_writing::write_new_file(
            stills_, "brelvik-" + std::to_string(std::lround(*picture_ms_)), ".png",
            picture_files::encode_png(target_.width(), target_.height(), rgb));
        out_ << path << std::endl;
    } catch (const std::exception& error) {
        errors_ << "brelvik-preview: " << error.what() << std::endl;
    }
}

void PreviewSession::record_take() {
    if (take_) {
        take_.reset();
        take_shown_ = -1;
        errors_ << "brelvik-preview: the take is abandoned; nothing of it was written" << std::endl;
        still_due_ = true;
        return;
    }
    const auto& loop = clock_.loop();
    if (!loop) {
        errors_ << "brelvik-preview: a take is the loop's range: set its start and end with [ "
                   "and ] first"
                << std::endl;
        return;
    }
    try {
        take_ = std::make_unique<TakeRecorder>(folder_, loop->start_ms, loop->end_ms);
    } catch (const std::exception& error) {
        errors_ << "brelvik-preview: no take: " << error.what() << std::endl;
    }
}

bool PreviewSession::step_take() {
    played_frame_ = false;
    if (!take_->step(take_step)) {
        // Shown again for each frame written and once when it starts to finish.
        const TakeProgress progress = take_->progress();
        const std::int64_t shown = progress.finishing ? progress.total + 1 : progress.written;
        if (shown == take_shown_) return false;
        take_shown_ = shown;
        return true;
    }
    if (take_->summary()) out_ << *take_->summary() << std::endl;
    if (take_->failure())
        errors_ << "brelvik-preview: the take was not written: " << *take_->failure() << std::endl;
    take_.reset();
    take_shown_ = -1;
    // The take drew with the same GL state: the picture is drawn again before it is shown.
    still_due_ = true;
    return true;
}

void PreviewSession::apply(PreviewCommand command) {
    follow_scene();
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
        case PreviewCommand::record_take:
            record_take();
            return;
        case PreviewCommand::shown:
            visible_ = true;
            return;
        case PreviewCommand::resized:
            // Another size or fullscreen: the frames around the change pay for it, not for the
            // drawing's size.
            if (sizes_) sizes_->display_changed();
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
        case PreviewCommand::toggle_help:
            help_shown_ = !help_shown_;
            return;
        case PreviewCommand::toggle_figures:
            figures_shown_ = !figures_shown_;
            return;
        case PreviewCommand::repaint:
        case PreviewCommand::quit:
        case PreviewCommand::toggle_fullscreen:
        case PreviewCommand::toggle_keys:
            return;
        case PreviewCommand::delete_key:
        case PreviewCommand::cut_keys:
            if (!selection_.empty()) {
                if (command == PreviewCommand::cut_keys)
                    clip_ = copied(editor().keys(), selection_);
                editor().end_drag();
                selection_edited(removed(editor().keys(), selection_));
            }
            return;
        case PreviewCommand::copy_keys:
            if (!selection_.empty()) clip_ = copied(editor().keys(), selection_);
            return;
        case PreviewCommand::paste_keys: {
            if (clip_.empty()) {
                edited(std::string("nothing was copied: Ctrl+C copies the keys chosen"));
                return;
            }
            editor().end_drag();
            const std::size_t onto = active_track_.value_or(clip_.tracks.front().track);
            selected_.reset();
            selection_edited(
                pasted(editor().keys(), clip_, onto, clock_.shown_ms() - part_start_ms()));
            return;
        }
        case PreviewCommand::keys_back:
        case PreviewCommand::keys_on:
            if (!selection_.empty()) {
                const float frame = 1000.0f / static_cast<float>(assumed_display_hz);
                move_selection_by(command == PreviewCommand::keys_on ? frame : -frame);
            }
            return;
        case PreviewCommand::keys_beat_back:
        case PreviewCommand::keys_beat_on:
            if (selection_.empty()) return;
            if (!shown_keys().beat_grid) {
                edited(std::string("no beat to move by: the keys file gives no BPM"));
                return;
            }
            move_selection_by(static_cast<float>(shown_keys().beat_grid->beat_ms()) *
                              (command == PreviewCommand::keys_beat_on ? 1.0f : -1.0f));
            return;
        case PreviewCommand::undo:
            edited(editor().undo());
            return;
        case PreviewCommand::redo:
            edited(editor().redo());
            return;
    }
    still_due_ = true;
}

bool PreviewSession::update(Clock::time_point now) {
    // While a take renders the preview holds still, and says so in the window.
    if (take_) {
        last_update_ = now;
        last_played_presented_.reset();
        const bool changed = step_take();
        // Once it is over the preview's own picture is drawn again below.
        if (take_) return changed;
    }
    // Only the time since an update that found it playing: played on after a pause, the clock and
    // the music go on from where they were paused.
    if (last_update_ && !scrubbing_ && playing_at_last_update_) {
        clock_.advance(std::chrono::duration<double, std::milli>(now - *last_update_).count());
    }
    last_update_ = now;
    playing_at_last_update_ = clock_.playing();
    music_.follow(clock_, scrubbing_, now);
    const bool balls_shown = scene_for(clock_.shown_ms()).scene == SceneKind::balls;
    if (reloads_.update(now, !still_due_, {.fractals = !balls_shown, .balls = balls_shown}, scenes_,
                        target_)) {
        still_due_ = true;
    }
    refresh_error_panels();
    follow_scene();
    // A save from elsewhere that the scene took is a step of the editor's undo too.
    if (reloads_.keys_count() != keys_saves_seen_) {
        keys_saves_seen_ = reloads_.keys_count();
        editor_.take_outside_edit();
        balls_editor_.take_outside_edit();
        keep_selection_valid();
    }
    // A pause or a hidden window is no frame time.
    if (!visible_ || !clock_.playing()) last_played_presented_.reset();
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

KeysView PreviewSession::keys_view() const {
    const tavolune::KeysScene scene = shown_scene();
    const bool balls = scene == tavolune::KeysScene::balls;
    const tavolune::SceneKeys& keys = shown_keys();
    // Made again only when the shader's text or the keys change: the scan of the text costs about
    // 60 us, a comparison of it well under one.
    const auto* shader = std::get_if<std::string>(
        &reloads_.taken_text(balls ? tavolune::balls_shader_name : tavolune::fractals_shader_name));
    const std::string_view text =
        shader != nullptr ? std::string_view(*shader) : std::string_view();
    if (!free_uniforms_made_ || scene != free_uniforms_scene_ || text != free_uniforms_text_ ||
        keys != free_uniforms_keys_) {
        free_uniforms_ = keys_file::free_uniforms(keys, reloads_.rules_of(scene));
        free_uniforms_text_ = text;
        free_uniforms_keys_ = keys;
        free_uniforms_scene_ = scene;
        free_uniforms_made_ = true;
    }
    // Until the session has followed the playhead, what is chosen belongs to the other scene.
    const bool followed = scene == edited_scene_;
    return {
        .keys = keys,
        .shown_ms = clock_.shown_ms(),
        .selected = followed ? selected_ : std::nullopt,
        .refusal = refusal_,
        .can_undo = editor().can_undo(),
        .can_redo = editor().can_redo(),
        .selection = followed ? std::span<const KeyPlace>(selection_) : std::span<const KeyPlace>(),
        .beat = keys.beat_grid,
        .waveform = music_.waveform().low.empty() ? nullptr : &music_.waveform(),
        .loop = clock_.loop(),
        .free_uniforms = free_uniforms_,
        .own_tracks = balls ? 0 : tavolune::fractals_track_names.size(),
        .part_start_ms = part_start_ms(),
        .part_ms = balls ? balls_length_ms : fractals_length_ms};
}

tavolune::KeysScene PreviewSession::shown_scene() const {
    return scene_for(clock_.shown_ms()).scene == SceneKind::balls ? tavolune::KeysScene::balls
                                                                  : tavolune::KeysScene::fractals;
}

float PreviewSession::part_start_ms() const {
    return shown_scene() == tavolune::KeysScene::balls ? 0.0f : static_cast<float>(scene_switch_ms);
}

void PreviewSession::follow_scene() {
    const tavolune::KeysScene scene = shown_scene();
    if (scene == edited_scene_) return;
    editor_.end_drag();
    balls_editor_.end_drag();
    selected_.reset();
    selection_.clear();
    active_track_.reset();
    drag_origin_.reset();
    edited_scene_ = scene;
    redraw_ = true;
}

PanelsView PreviewSession::panels_view() const {
    return {.errors = error_panels_,
            .help = help_shown_,
            .figures = figures_shown_,
            .rate = last_update_ ? meter_.rate(*last_update_) : std::nullopt,
            .drawn = target_.drawn(),
            .frame_times = &frame_times_,
            .display_interval_ms = display_interval_ms_,
            .take = take_ ? std::optional(take_->progress()) : std::nullopt};
}

std::string PreviewSession::title() const {
    return preview_title(clock_, last_update_ ? meter_.rate(*last_update_) : std::nullopt,
                         scenes_.failing_files(), target_.drawn());
}

PreviewSession::Clock::duration PreviewSession::idle_wait(Clock::time_point now) const {
    Clock::duration wait = longest_idle;
    if (take_) return take_poll;
    if (const auto due = reloads_.next_due(now))
        wait = std::clamp<Clock::duration>(*due - now, {}, wait);
    return wait;
}

}  // namespace brelvik::preview
