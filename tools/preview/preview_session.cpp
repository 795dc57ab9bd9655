// The preview's frame-to-frame logic.
#include "preview/preview_session.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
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

}  // namespace

PreviewSession::PreviewSession(ShaderFolder folder, PreviewStart start, std::ostream& out,
                               std::ostream& errors)
    : out_(out),
      errors_(errors),
      target_(frame_width, frame_height, gl_toolkit::largest_sample_count()),
      reloads_(folder, out, errors),
      editor_(reloads_.keys_path(), reloads_.keys(),
              reloads_.rules_of(tavolune::KeysScene::fractals)),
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
    }
}

void PreviewSession::apply(const KeysEdit& edit) {
    const auto track = [](const KeyPlace& place) { return static_cast<int>(place.track); };
    const auto index = [](const KeyPlace& place) { return static_cast<int>(place.index); };
    if (const auto* select = std::get_if<SelectKey>(&edit)) {
        selected_ = select->key;
        keep_selection_valid();
    } else if (const auto* move = std::get_if<MoveKey>(&edit)) {
        selected_ = move->key;
        edited(editor_.move_key(track(move->key), index(move->key), move->time, move->value));
    } else if (std::holds_alternative<EndDrag>(edit)) {
        editor_.end_drag();
    } else if (const auto* value = std::get_if<SetKeyValue>(&edit)) {
        edited(editor_.set_value(track(value->key), index(value->key), value->value));
    } else if (const auto* curve = std::get_if<SetKeyCurve>(&edit)) {
        edited(editor_.set_curve(track(curve->key), index(curve->key), curve->curve));
    } else if (const auto* add = std::get_if<AddKey>(&edit)) {
        int added = 0;
        const auto refusal = editor_.add_key(static_cast<int>(add->track), add->time, &added);
        if (!refusal) selected_ = KeyPlace{add->track, static_cast<std::size_t>(added)};
        edited(refusal);
    } else if (const auto* add_track = std::get_if<AddTrack>(&edit)) {
        // Held to the shader as it reads now; the key holds what the program gives the uniform.
        editor_.set_rules(reloads_.rules_of(tavolune::KeysScene::fractals));
        edited(editor_.add_track(add_track->uniform,
                                 scenes_.fractals_uniform_value(add_track->uniform)));
    } else if (const auto* remove = std::get_if<RemoveTrack>(&edit)) {
        selected_.reset();
        edited(editor_.remove_track(static_cast<int>(remove->track)));
    }
}

void PreviewSession::edited(const std::optional<std::string>& refusal) {
    if (refusal) {
        // A drag refused at every move says it once.
        if (*refusal != refusal_) errors_ << "brelvik-preview: " << *refusal << std::endl;
        refusal_ = *refusal;
    } else {
        refusal_.clear();
    }
    // Even a refusal may leave new keys: one for a save from elsewhere has taken that save's.
    if (editor_.keys() != reloads_.keys()) {
        reloads_.take_written_keys(editor_.keys(), scenes_);
        still_due_ = true;
    }
    keep_selection_valid();
}

void PreviewSession::keep_selection_valid() {
    const auto& tracks = reloads_.keys().tracks;
    if (selected_ && (selected_->track >= tracks.size() ||
                      selected_->index >= tracks[selected_->track].keys.size()))
        selected_.reset();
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
            if (selected_) {
                const KeyPlace place = *selected_;
                const auto refusal = editor_.delete_key(static_cast<int>(place.track),
                                                        static_cast<int>(place.index));
                if (!refusal) selected_.reset();
                edited(refusal);
            }
            return;
        case PreviewCommand::undo:
            edited(editor_.undo());
            return;
        case PreviewCommand::redo:
            edited(editor_.redo());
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
    refresh_error_panels();
    // A save from elsewhere that the scene took is a step of the editor's undo too.
    if (reloads_.keys_count() != keys_saves_seen_) {
        keys_saves_seen_ = reloads_.keys_count();
        editor_.take_outside_edit();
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
    // Made again only when the shader's text or the keys change: the scan of the text costs about
    // 60 us, a comparison of it well under one.
    const auto* shader =
        std::get_if<std::string>(&reloads_.taken_text(tavolune::fractals_shader_name));
    const std::string_view text =
        shader != nullptr ? std::string_view(*shader) : std::string_view();
    if (!free_uniforms_made_ || text != free_uniforms_text_ ||
        reloads_.keys() != free_uniforms_keys_) {
        free_uniforms_ = keys_file::free_uniforms(reloads_.keys(),
                                                  reloads_.rules_of(tavolune::KeysScene::fractals));
        free_uniforms_text_ = text;
        free_uniforms_keys_ = reloads_.keys();
        free_uniforms_made_ = true;
    }
    return {.keys = reloads_.keys(),
            .shown_ms = clock_.shown_ms(),
            .selected = selected_,
            .refusal = refusal_,
            .can_undo = editor_.can_undo(),
            .can_redo = editor_.can_redo(),
            .free_uniforms = free_uniforms_,
            .own_tracks = tavolune::fractals_track_names.size()};
}

PanelsView PreviewSession::panels_view() const {
    return {.errors = error_panels_,
            .help = help_shown_,
            .figures = figures_shown_,
            .rate = last_update_ ? meter_.rate(*last_update_) : std::nullopt,
            .drawn = target_.drawn(),
            .frame_times = &frame_times_,
            .display_interval_ms = display_interval_ms_};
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
