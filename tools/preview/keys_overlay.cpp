// The keys overlay in Dear ImGui: one row per track over the stretch shown of the scene's part,
// the music's waveform and the time axis below them, drawn from KeysPlot's layout.
#include "preview/keys_overlay.hpp"

#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "diagnostics/fatal_error.hpp"
#include "preview/key_selection.hpp"
#include "preview/time_axis.hpp"

namespace brelvik::preview {

namespace {

constexpr ImU32 panel_colour = IM_COL32(12, 12, 16, 200);
constexpr ImU32 separator_colour = IM_COL32(255, 255, 255, 60);
constexpr ImU32 shadow_colour = IM_COL32(0, 0, 0, 150);
constexpr ImU32 track_colours[] = {IM_COL32(255, 170, 60, 255), IM_COL32(110, 200, 255, 255),
                                   IM_COL32(160, 230, 120, 255), IM_COL32(230, 130, 230, 255),
                                   IM_COL32(255, 235, 120, 255)};
constexpr ImU32 text_colour = IM_COL32(235, 235, 235, 255);
constexpr ImU32 faint_colour = IM_COL32(160, 160, 170, 255);
constexpr ImU32 key_colour = IM_COL32(255, 255, 255, 255);
constexpr ImU32 key_outline = IM_COL32(0, 0, 0, 255);
constexpr ImU32 playhead_colour = IM_COL32(255, 80, 80, 255);
constexpr ImU32 axis_colour = IM_COL32(200, 200, 210, 255);
constexpr ImU32 chosen_colour = IM_COL32(255, 220, 40, 255);
constexpr ImU32 refusal_colour = IM_COL32(255, 110, 90, 255);
constexpr ImU32 beat_colour = IM_COL32(255, 255, 255, 28);
constexpr ImU32 bar_colour = IM_COL32(255, 255, 255, 70);
constexpr ImU32 loop_colour = IM_COL32(90, 200, 255, 255);
constexpr ImU32 waveform_colour = IM_COL32(120, 170, 220, 200);
constexpr ImU32 box_colour = IM_COL32(255, 220, 40, 200);
constexpr float key_half = 3.0f;
// How near a key the pointer must be pressed to take it, and an end of the loop region.
constexpr float grab_radius = 7.0f;
// Each notch of the wheel: zoomed by this factor, or scrolled by this share of the stretch shown.
constexpr float zoom_step = 1.25f;
constexpr float scroll_step = 0.1f;
// A drag with Shift held moves this share of the pointer's way.
constexpr float fine_share = 0.1f;
constexpr std::array<int, 5> snap_divisions = {0, 1, 2, 4, 8};
constexpr std::array<const char*, 5> snap_names = {"free", "beat", "1/2 beat", "1/4 beat",
                                                   "1/8 beat"};

ImU32 track_colour(std::size_t track) {
    return track_colours[track % (sizeof track_colours / sizeof track_colours[0])];
}

bool held(SDL_Keymod modifier) { return (SDL_GetModState() & modifier) != 0; }

bool in_selection(std::span<const KeyPlace> selection, KeyPlace place) {
    return std::find(selection.begin(), selection.end(), place) != selection.end();
}

// Every event of the pointer is the overlay's while it is shown.
bool is_pointer_event(Uint32 type) {
    return type == SDL_MOUSEMOTION || type == SDL_MOUSEBUTTONDOWN || type == SDL_MOUSEBUTTONUP ||
           type == SDL_MOUSEWHEEL;
}

bool is_keyboard_event(Uint32 type) {
    return type == SDL_KEYDOWN || type == SDL_KEYUP || type == SDL_TEXTINPUT ||
           type == SDL_TEXTEDITING;
}

// Text on a dark box of its own size: backgrounds only where there is text, since over the curves
// the picture stays seen and a software rasteriser pays for every pixel blended.
void boxed_text(ImDrawList& list, ImVec2 at, ImU32 colour, const char* text) {
    const ImVec2 size = ImGui::CalcTextSize(text);
    list.AddRectFilled(ImVec2(at.x - 3.0f, at.y - 2.0f),
                       ImVec2(at.x + size.x + 3.0f, at.y + size.y + 1.0f), panel_colour);
    list.AddText(at, colour, text);
}

std::string value_text(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(value));
    return text;
}

}  // namespace

KeysOverlay::KeysOverlay(SDL_Window* window) : window_(window) {
    IMGUI_CHECKVERSION();
    context_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    // Nothing of the overlay is kept between runs, and the pointer's shape stays the preview's.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowRounding = 0.0f;
    style.WindowBorderSize = 0.0f;
    style.WindowPadding = ImVec2(0.0f, 0.0f);
    if (!ImGui_ImplSDL2_InitForOpenGL(window_, SDL_GL_GetCurrentContext())) {
        ImGui::DestroyContext(context_);
        throw FatalError("cannot show the keys: ImGui's SDL backend did not start");
    }
    if (!ImGui_ImplOpenGL3_Init()) {
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext(context_);
        throw FatalError("cannot show the keys: ImGui's OpenGL backend did not start");
    }
}

KeysOverlay::~KeysOverlay() {
    ImGui::SetCurrentContext(context_);
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext(context_);
}

bool KeysOverlay::take(const SDL_Event& event) {
    ImGui::SetCurrentContext(context_);
    // The buttons are handed to ImGui one change a frame (see draw): this ImGui sees a press only
    // in a frame after one where the button was up, so a double click in one burst of events
    // would otherwise be a single click. The pointer is placed by its own events: SDL's global
    // state, which the backend reads, can stay where it was while a button holds a grab.
    const bool button = (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) &&
                        event.button.button >= SDL_BUTTON_LEFT &&
                        event.button.button <= SDL_BUTTON_RIGHT;
    if (button) {
        const Point at{static_cast<float>(event.button.x), static_cast<float>(event.button.y)};
        button_changes_.push_back({event.button.button - SDL_BUTTON_LEFT,
                                   event.type == SDL_MOUSEBUTTONDOWN, at, event.button.clicks});
        pointer_ = at;
    } else {
        ImGui_ImplSDL2_ProcessEvent(&event);
    }
    if (event.type == SDL_MOUSEWHEEL) {
        // Each notch counts, however many one event brings.
        const int flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
        wheel_y_ += static_cast<float>(event.wheel.y * flip);
        wheel_x_ += static_cast<float>(event.wheel.x * flip);
    }
    if (event.type == SDL_MOUSEMOTION) {
        pointer_ = {static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)};
    } else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_LEAVE &&
               held_ == std::array<bool, 3>{}) {
        pointer_.reset();
    }
    const bool taken = is_pointer_event(event.type) ||
                       (is_keyboard_event(event.type) && ImGui::GetIO().WantTextInput);
    if (taken) frames_wanted_ = std::max(frames_wanted_, 2);
    return taken;
}

std::vector<PreviewInput> KeysOverlay::take_inputs() { return std::exchange(inputs_, {}); }

void KeysOverlay::hidden() {
    seeking_ms_.reset();
    if (drag_ && drag_->moved) inputs_.emplace_back(KeysEdit{EndDrag{}});
    drag_.reset();
    box_.reset();
    loop_drag_.reset();
    typing_ = false;
    typing_time_ = false;
}

const KeysPlot& KeysOverlay::plot_for(float width, float height, const KeysView& view) {
    // The curves are sampled again only when the keys, the stretch shown or the window change; the
    // rows keep their spans while a key is dragged, so that none rescales under the pointer.
    const auto spans = drag_ ? std::optional(drag_->spans) : std::nullopt;
    const bool with_waveform = view.waveform != nullptr;
    if (!plot_ || plot_->panel().width != std::max(1.0f, width) || plot_->keys() != view.keys ||
        plot_->view() != time_view_ || (plot_->waveform().height > 0.0f) != with_waveform ||
        plot_->panel().y + plot_->panel().height != height || (spans && plot_->spans() != *spans)) {
        plot_.emplace(width, height, view.keys, spans, time_view_, with_waveform);
    }
    return *plot_;
}

void KeysOverlay::draw(const KeysView& view) {
    ImGui::SetCurrentContext(context_);
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    {
        ImGuiIO& io = ImGui::GetIO();
        std::optional<Point> at = pointer_;
        double_click_ = false;
        const ButtonChange* next = button_changes_.empty() ? nullptr : &button_changes_.front();
        if (next != nullptr && !next->down && held_[static_cast<std::size_t>(next->button)] &&
            fed_ && (fed_->x != next->at.x || fed_->y != next->at.y)) {
            // A release away from where ImGui last saw the pointer: first a frame there with the
            // button still held, so that a drag whose moves came in one burst with its release
            // (a quick flick on a slow frame) ends where the pointer was let go.
            at = next->at;
        } else if (next != nullptr) {
            const ButtonChange change = button_changes_.front();
            button_changes_.pop_front();
            held_[static_cast<std::size_t>(change.button)] = change.down;
            double_click_ = change.down && change.button == 0 && change.clicks >= 2;
            // What a change opens (a popup, for one) shows only after a frame of measuring.
            frames_wanted_ = std::max(frames_wanted_, 3);
            // The pointer where the change happened, until the changes queued after it are in.
            if (!button_changes_.empty()) at = change.at;
        }
        for (std::size_t b = 0; b < held_.size(); ++b) io.MouseDown[b] = held_[b];
        if (at) {
            io.MousePos = ImVec2(at->x, at->y);
            fed_ = at;
        }
    }
    ImGui::NewFrame();
    const ImGuiIO& io = ImGui::GetIO();
    if (time_view_.part_start_ms != view.part_start_ms || time_view_.part_ms != view.part_ms) {
        // The playhead crossed into the other scene: its keys are other keys, on another part.
        time_view_ = TimeView::whole(view.part_start_ms, view.part_ms);
        drag_.reset();
        box_.reset();
    }
    const KeysPlot& plot = plot_for(io.DisplaySize.x, io.DisplaySize.y, view);
    const PlotArea panel = plot.panel();
    ImGui::SetNextWindowPos(ImVec2(panel.x, panel.y));
    ImGui::SetNextWindowSize(ImVec2(panel.width, panel.height));
    ImGui::PushStyleColor(ImGuiCol_WindowBg, IM_COL32(0, 0, 0, 0));
    ImGui::Begin("##keys", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                     ImGuiWindowFlags_NoScrollWithMouse);
    draw_controls(plot, view);
    draw_grid(plot, view);
    draw_waveform(plot, view);
    draw_rows(plot, view);
    draw_axis(plot, view);
    handle_wheel(plot);
    ImGui::End();
    ImGui::PopStyleColor();
    ImGui::Render();
    drawn_triangles_ = ImGui::GetDrawData()->TotalIdxCount / 3;
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    if (frames_wanted_ > 0) --frames_wanted_;
}

void KeysOverlay::draw_controls(const KeysPlot& plot, const KeysView& view) {
    ImDrawList& list = *ImGui::GetWindowDrawList();
    const PlotArea controls = plot.controls();
    const float text_y = controls.y + 7.0f;
    float right_of = controls.x;
    const auto& tracks = view.keys.tracks;
    const bool chosen = view.selected && view.selected->track < tracks.size() &&
                        view.selected->index < tracks[view.selected->track].keys.size();
    if (!chosen) {
        typing_ = false;
        typing_time_ = false;
        // With a grid, its snap is chosen here too, before any key is.
        const char* help =
            view.beat ? "K hides the keys - click or box keys - drag moves them, Shift finely - "
                        "double-click adds one"
                      : "K hides the keys - click or box keys to choose them - drag moves them, "
                        "Shift finely - double-click adds one - wheel zooms";
        boxed_text(list, ImVec2(controls.x, text_y), faint_colour, help);
        right_of += ImGui::CalcTextSize(help).x + 16.0f;
        if (view.beat) {
            list.ChannelsSplit(2);
            list.ChannelsSetCurrent(1);
            const float from = right_of;
            snap_control(right_of);
            list.ChannelsSetCurrent(0);
            list.AddRectFilled(ImVec2(from - 3.0f, controls.y + 1.0f),
                               ImVec2(right_of - 9.0f, controls.y + controls.height - 2.0f),
                               panel_colour);
            list.ChannelsMerge();
        }
    } else {
        draw_chosen_controls(view, *view.selected, right_of);
    }
    right_of = track_menu_.draw(right_of + 16.0f, controls.y + 3.0f, view, inputs_);
    // What the keyboard offers, at the right where it fits.
    const std::string offers = std::string(view.can_undo ? "Ctrl+Z undoes" : "") +
                               (view.can_undo && view.can_redo ? ", " : "") +
                               (view.can_redo ? "Ctrl+Shift+Z redoes" : "");
    const float width = ImGui::CalcTextSize(offers.c_str()).x;
    if (!offers.empty() && right_of + 24.0f + width <= controls.x + controls.width)
        boxed_text(list, ImVec2(controls.x + controls.width - width, text_y), faint_colour,
                   offers.c_str());
    // The last edit's refusal, on a line of its own above the overlay: it may name a long path.
    if (view.refusal.empty()) return;
    const std::string refusal(view.refusal);
    ImDrawList& above = *ImGui::GetForegroundDrawList();
    const PlotArea panel = plot.panel();
    const float line = ImGui::GetTextLineHeight() + 6.0f;
    above.AddRectFilled(ImVec2(panel.x, panel.y - line), ImVec2(panel.x + panel.width, panel.y),
                        panel_colour);
    above.AddText(ImVec2(controls.x, panel.y - line + 3.0f), refusal_colour, refusal.c_str());
}

void KeysOverlay::draw_chosen_controls(const KeysView& view, KeyPlace place, float& right_of) {
    ImDrawList& list = *ImGui::GetWindowDrawList();
    const PlotArea controls = plot_->controls();
    const float text_y = controls.y + 7.0f;
    const tavolune::KeyTrack& track = view.keys.tracks[place.track];
    const tavolune::Key& key = track.keys[place.index];
    const bool on_cycle = track.input == tavolune::TrackInput::cycle;
    char what[96];
    if (view.selection.size() > 1) {
        std::snprintf(what, sizeof what, "%zu keys, %s key %zu", view.selection.size(),
                      track_name(view.keys, place.track).c_str(), place.index);
    } else {
        std::snprintf(what, sizeof what, "%s key %zu", track_name(view.keys, place.track).c_str(),
                      place.index);
    }
    // One box behind the key's controls, drawn below them once their extent is known.
    list.ChannelsSplit(2);
    list.ChannelsSetCurrent(1);
    list.AddText(ImVec2(controls.x, text_y), chosen_colour, what);
    float x = controls.x + ImGui::CalcTextSize(what).x + 12.0f;
    // The time in the axis's units; a key on the cycle has h, which no one time of the axis gives.
    const double shown_time = on_cycle ? static_cast<double>(key.time)
                                       : axis_units_of(key.time, view.beat, view.part_start_ms);
    if (!typing_time_) typed_time_ = shown_time;
    ImGui::SetCursorScreenPos(ImVec2(x, controls.y + 3.0f));
    ImGui::SetNextItemWidth(66.0f);
    const char* time_label = on_cycle ? "h" : view.beat ? "beat" : "s";
    if (ImGui::InputDouble(time_label, &typed_time_, 0.0, 0.0, on_cycle ? "%.0f" : "%.3f",
                           ImGuiInputTextFlags_EnterReturnsTrue)) {
        const float time = on_cycle
                               ? static_cast<float>(typed_time_)
                               : scene_ms_of_axis_units(typed_time_, view.beat, view.part_start_ms);
        inputs_.emplace_back(KeysEdit{SetKeyTime{place, time}});
    }
    typing_time_ = ImGui::IsItemActive();
    x = ImGui::GetItemRectMax().x + ImGui::CalcTextSize(time_label).x + 16.0f;
    if (!typing_) typed_value_ = key.value;
    ImGui::SetCursorScreenPos(ImVec2(x, controls.y + 3.0f));
    ImGui::SetNextItemWidth(66.0f);
    if (ImGui::InputFloat("value", &typed_value_, 0.0f, 0.0f, "%.3f",
                          ImGuiInputTextFlags_EnterReturnsTrue)) {
        inputs_.emplace_back(KeysEdit{SetKeyValue{place, typed_value_}});
    }
    typing_ = ImGui::IsItemActive();
    const ImGuiStyle& style = ImGui::GetStyle();
    x = ImGui::GetItemRectMax().x + style.ItemInnerSpacing.x + ImGui::CalcTextSize("value").x +
        12.0f;
    ImGui::SetCursorScreenPos(ImVec2(x, controls.y + 3.0f));
    ImGui::SetNextItemWidth(90.0f);
    int curve = static_cast<int>(key.curve);
    const auto curve_name = [](void*, int index, const char** name) {
        *name = tavolune::curve_names[static_cast<std::size_t>(index)].data();
        return true;
    };
    if (ImGui::Combo("curve", &curve, curve_name, nullptr,
                     static_cast<int>(tavolune::curve_names.size())) &&
        curve != static_cast<int>(key.curve)) {
        inputs_.emplace_back(KeysEdit{SetKeyCurve{place, static_cast<tavolune::Curve>(curve)}});
    }
    right_of = ImGui::GetItemRectMax().x + style.ItemInnerSpacing.x +
               ImGui::CalcTextSize("curve").x + 12.0f;
    if (view.beat) snap_control(right_of);
    const char* help = view.beat ? "Ctrl: off the grid" : "Delete removes";
    list.AddText(ImVec2(right_of, text_y), faint_colour, help);
    right_of += ImGui::CalcTextSize(help).x;
    list.ChannelsSetCurrent(0);
    list.AddRectFilled(ImVec2(controls.x - 3.0f, controls.y + 1.0f),
                       ImVec2(right_of + 3.0f, controls.y + controls.height - 2.0f), panel_colour);
    list.ChannelsMerge();
}

void KeysOverlay::snap_control(float& right_of) {
    const PlotArea controls = plot_->controls();
    ImGui::SetCursorScreenPos(ImVec2(right_of, controls.y + 3.0f));
    ImGui::SetNextItemWidth(80.0f);
    int snap =
        static_cast<int>(std::find(snap_divisions.begin(), snap_divisions.end(), snap_division_) -
                         snap_divisions.begin());
    if (ImGui::Combo("snap", &snap, snap_names.data(), static_cast<int>(snap_names.size())))
        snap_division_ = snap_divisions[static_cast<std::size_t>(snap)];
    right_of = ImGui::GetItemRectMax().x + ImGui::GetStyle().ItemInnerSpacing.x +
               ImGui::CalcTextSize("snap").x + 12.0f;
}

float KeysOverlay::placed_scene_ms(const KeysPlot& plot, const KeysView& view, float x) const {
    if (view.beat && snap_division_ > 0 && !held(KMOD_CTRL))
        return snapped_scene_ms(plot.exact_scene_ms_at(x), *view.beat, snap_division_,
                                view.part_start_ms);
    return std::round(plot.exact_scene_ms_at(x));
}

void KeysOverlay::handle_row(const KeysPlot& plot, const KeysView& view, std::size_t track) {
    const PlotArea row = plot.row(track);
    // Wider than the row by a key's grab, so that the keys at either end can be taken whole.
    ImGui::SetCursorScreenPos(ImVec2(row.x - grab_radius, row.y));
    ImGui::PushID(static_cast<int>(track));
    ImGui::InvisibleButton("##row", ImVec2(row.width + 2 * grab_radius, row.height));
    ImGui::PopID();
    const ImVec2 pointer = ImGui::GetIO().MousePos;
    if (ImGui::IsItemActivated()) {
        inputs_.emplace_back(KeysEdit{ChooseTrack{track}});
        const auto mark = plot.mark_near(track, pointer.x, pointer.y, grab_radius);
        const bool adds = held(KMOD_SHIFT);
        if (mark) {
            const KeyPlace place{track, mark->index};
            const tavolune::Key& key = plot.keys().tracks[track].keys[mark->index];
            const bool many = in_selection(view.selection, place) && view.selection.size() > 1;
            drag_ = Drag{*mark, key,      pointer.x, pointer.y,    pointer.x, pointer.y, 0.0f,
                         0.0f,  key.time, key.value, plot.spans(), many,      false,     adds};
            // With Shift, a press that does not move takes the key in or out of the selection at
            // its release; one that moves drags finely.
            if (!adds) choose_dragged(view);
        } else if (double_click_) {
            const float time = plot.track_input_at(track, placed_scene_ms(plot, view, pointer.x));
            inputs_.emplace_back(KeysEdit{AddKey{track, time}});
        } else {
            box_ = Box{pointer.x, pointer.y, adds};
        }
    }
    if (box_ && ImGui::IsItemDeactivated()) {
        // The keys whose marks lie within the box, on every row it crosses.
        const float left = std::min(box_->x0, pointer.x);
        const float right = std::max(box_->x0, pointer.x);
        const float top = std::min(box_->y0, pointer.y);
        const float bottom = std::max(box_->y0, pointer.y);
        const bool tiny = right - left < 3.0f && bottom - top < 3.0f;
        std::vector<KeyPlace> keys;
        if (box_->adds) keys.assign(view.selection.begin(), view.selection.end());
        if (!tiny) {
            for (std::size_t t = 0; t < plot.track_count(); ++t) {
                for (const KeyMark& mark : plot.marks(t)) {
                    if (mark.x >= left && mark.x <= right && mark.y >= top && mark.y <= bottom &&
                        !in_selection(keys, {t, mark.index}))
                        keys.push_back({t, mark.index});
                }
            }
        }
        if (keys.empty()) {
            inputs_.emplace_back(KeysEdit{SelectKey{std::nullopt}});
        } else {
            const KeyPlace chosen = keys.front();
            inputs_.emplace_back(KeysEdit{SelectKeys{std::move(keys), chosen}});
        }
        box_.reset();
        return;
    }
    if (!drag_ || drag_->mark.track != track) return;
    if (ImGui::IsItemActive()) {
        drag_step(plot, view);
    } else if (ImGui::IsItemDeactivated()) {
        if (drag_->moved) inputs_.emplace_back(KeysEdit{EndDrag{}});
        if (drag_->toggles) {
            const KeyPlace place{track, drag_->mark.index};
            std::vector<KeyPlace> keys(view.selection.begin(), view.selection.end());
            const bool chosen = in_selection(view.selection, place);
            if (chosen) {
                std::erase(keys, place);
            } else {
                keys.push_back(place);
            }
            const std::optional<KeyPlace> now =
                chosen ? (keys.empty() ? std::nullopt : std::optional(keys.back()))
                       : std::optional(place);
            inputs_.emplace_back(KeysEdit{SelectKeys{std::move(keys), now}});
        }
        drag_.reset();
    }
}

void KeysOverlay::choose_dragged(const KeysView& view) {
    const KeyPlace place{drag_->mark.track, drag_->mark.index};
    if (drag_->many) {
        inputs_.emplace_back(KeysEdit{SelectKeys{
            std::vector<KeyPlace>(view.selection.begin(), view.selection.end()), place}});
    } else {
        inputs_.emplace_back(KeysEdit{SelectKey{place}});
    }
}

void KeysOverlay::drag_step(const KeysPlot& plot, const KeysView& view) {
    // The key moves as far as the pointer did, a tenth of that while Shift is held; a way it did
    // not move keeps its number whole.
    const ImVec2 pointer = ImGui::GetIO().MousePos;
    const float share = held(KMOD_SHIFT) ? fine_share : 1.0f;
    drag_->dx += (pointer.x - drag_->last_x) * share;
    drag_->dy += (pointer.y - drag_->last_y) * share;
    drag_->last_x = pointer.x;
    drag_->last_y = pointer.y;
    const float dx = drag_->dx;
    const float dy = drag_->dy;
    if (!drag_->moved && std::fabs(pointer.x - drag_->start_x) < 2.0f &&
        std::fabs(pointer.y - drag_->start_y) < 2.0f)
        return;
    if (drag_->toggles) {
        drag_->toggles = false;
        choose_dragged(view);
    }
    const std::size_t track = drag_->mark.track;
    const tavolune::Key& key = drag_->key;
    float time = key.time;
    if (dx != 0.0f) {
        // A drag of many keys is not held between the dragged key's neighbours: they may move
        // too, and the selection's move keeps the order itself.
        const float scene_ms = placed_scene_ms(plot, view, drag_->mark.x + dx);
        time = plot.key_time_for(drag_->mark, scene_ms, !drag_->many);
    }
    const float value = dy == 0.0f ? key.value : plot.value_at_y(track, drag_->mark.y + dy);
    if (drag_->moved && time == drag_->time && value == drag_->value) return;
    drag_->moved = true;
    drag_->time = time;
    drag_->value = value;
    if (drag_->many) {
        inputs_.emplace_back(KeysEdit{MoveSelection{time - key.time, value - key.value}});
    } else {
        inputs_.emplace_back(KeysEdit{MoveKey{KeyPlace{track, drag_->mark.index}, time, value}});
    }
}

void KeysOverlay::draw_grid(const KeysPlot& plot, const KeysView& view) {
    if (!view.beat) return;
    ImDrawList& list = *ImGui::GetWindowDrawList();
    const float top = plot.rows_top();
    const PlotArea axis = plot.axis();
    for (const AxisTick& tick : axis_ticks(plot.view(), axis.width, view.beat)) {
        const float x = std::round(plot.x_of(tick.scene_ms)) + 0.5f;
        list.AddLine(ImVec2(x, top), ImVec2(x, axis.y), tick.bar ? bar_colour : beat_colour, 1.0f);
    }
}

void KeysOverlay::draw_waveform(const KeysPlot& plot, const KeysView& view) {
    const PlotArea strip = plot.waveform();
    if (view.waveform == nullptr || strip.height <= 0.0f) return;
    ImDrawList& list = *ImGui::GetWindowDrawList();
    const float middle = strip.y + strip.height / 2.0f;
    const float half = strip.height / 2.0f - 2.0f;
    list.AddText(ImVec2(plot.labels_x() + 4.0f, strip.y + strip.height / 2.0f - 7.0f), faint_colour,
                 "music");
    // One column of the song's lowest and highest samples per two pixels, as two triangles each:
    // a software rasteriser pays for every triangle.
    constexpr int column_width = 2;
    const auto columns = static_cast<int>(std::floor(strip.width)) / column_width;
    const double ms_per_column =
        static_cast<double>(plot.view().span_ms()) / strip.width * column_width;
    const double from =
        static_cast<double>(plot.view().from_ms) + static_cast<double>(view.part_start_ms);
    list.PrimReserve(columns * 6, columns * 4);
    const ImVec2 white = ImGui::GetFontTexUvWhitePixel();
    for (int c = 0; c < columns; ++c) {
        const double at = from + ms_per_column * c;
        const auto [low, high] = view.waveform->range(at, at + ms_per_column);
        const float x = strip.x + static_cast<float>(c * column_width);
        const float y0 = std::round(middle - std::clamp(high, -1.0f, 1.0f) * half);
        const float y1 =
            std::max(y0 + 1.0f, std::round(middle - std::clamp(low, -1.0f, 1.0f) * half));
        list.PrimRectUV(ImVec2(x, y0), ImVec2(x + static_cast<float>(column_width), y1), white,
                        white, waveform_colour);
    }
}

void KeysOverlay::draw_rows(const KeysPlot& plot, const KeysView& view) {
    ImDrawList& list = *ImGui::GetWindowDrawList();
    const float scene_ms = view.shown_ms - view.part_start_ms;
    const bool in_part = scene_ms >= 0.0f && scene_ms <= view.part_ms;
    const float h = cycle_input_at(std::max(0.0f, scene_ms));
    std::vector<ImVec2> points;
    const bool has_chosen = view.selected.has_value();
    for (std::size_t t = 0; t < plot.track_count(); ++t) {
        const PlotArea row = plot.row(t);
        const PlotArea label = plot.label(t);
        const tavolune::KeyTrack& track = view.keys.tracks[t];
        const bool on_cycle = track.input == tavolune::TrackInput::cycle;

        const std::string name = track_name(view.keys, t);
        std::string now_text =
            in_part ? value_text(track.value_at(on_cycle ? h : std::max(0.0f, scene_ms)))
                    : std::string("-");
        if (in_part && on_cycle) {
            char text[32];
            std::snprintf(text, sizeof text, "   h %.0f", static_cast<double>(h));
            now_text += text;
        }
        const float width =
            std::max(ImGui::CalcTextSize(name.c_str()).x, ImGui::CalcTextSize(now_text.c_str()).x);
        list.AddRectFilled(ImVec2(label.x, row.y + 2.0f),
                           ImVec2(label.x + width + 8.0f, row.y + 35.0f), panel_colour);
        list.AddText(ImVec2(label.x + 4.0f, row.y + 4.0f), track_colour(t), name.c_str());
        list.AddText(ImVec2(label.x + 4.0f, row.y + 19.0f), text_colour, now_text.c_str());
        // The row's value axis: its top and bottom values at the right of the label, where the
        // curve's extremes are drawn.
        const ValueSpan span = plot.span(t);
        for (const auto& [value, y] : {std::pair{span.high, row.y + 1.0f},
                                       std::pair{span.low, row.y + row.height - 14.0f}}) {
            const std::string text = value_text(value);
            const float text_width = ImGui::CalcTextSize(text.c_str()).x;
            if (label.x + width + 14.0f + text_width > label.x + label.width && y < row.y + 36.0f)
                continue;
            boxed_text(list, ImVec2(label.x + label.width - text_width - 2.0f, y), faint_colour,
                       text.c_str());
        }

        // A whole thickness: ImGui then draws each segment as one textured quad, and a software
        // rasteriser pays for every triangle.
        const std::vector<PlotPoint>& line = plot.line(t);
        points.resize(line.size());
        for (std::size_t i = 0; i < line.size(); ++i) points[i] = ImVec2(line[i].x, line[i].y);
        list.AddLine(ImVec2(row.x, row.y + 0.5f), ImVec2(row.x + row.width, row.y + 0.5f),
                     separator_colour, 1.0f);
        // The curve stays within the row when the stretch shown cuts it.
        list.PushClipRect(ImVec2(row.x - grab_radius, row.y),
                          ImVec2(row.x + row.width + grab_radius, row.y + row.height), true);
        list.AddPolyline(points.data(), static_cast<int>(points.size()), track_colour(t),
                         ImDrawFlags_None, 2.0f);
        // Squares of two triangles each, where a circle takes ten; a key's square that would
        // lie within a pixel or two of the last one drawn is hidden by it, and not drawn.
        std::optional<ImVec2> last_drawn;
        const std::vector<KeyMark> marks = plot.marks(t);
        const bool dense = static_cast<float>(marks.size()) * 4.0f * key_half > row.width;
        for (const KeyMark& mark : marks) {
            const KeyPlace place{t, mark.index};
            const bool primary = has_chosen && view.selected == place;
            const bool chosen = primary || in_selection(view.selection, place);
            if (!chosen && last_drawn && std::fabs(mark.x - last_drawn->x) < 2.0f &&
                std::fabs(mark.y - last_drawn->y) < 2.0f)
                continue;
            last_drawn = ImVec2(mark.x, mark.y);
            const float half = primary ? key_half + 2.0f : chosen ? key_half + 1.0f : key_half;
            const float x = std::round(mark.x);
            const float y = std::round(mark.y);
            // Keys packed closer than a few squares apart go without their outline: it would be
            // hidden by their neighbours, and its triangles cost as much as the squares'.
            if (chosen || !dense)
                list.AddRectFilled(ImVec2(x - half - 1.0f, y - half - 1.0f),
                                   ImVec2(x + half + 1.0f, y + half + 1.0f), key_outline);
            list.AddRectFilled(ImVec2(x - half, y - half), ImVec2(x + half, y + half),
                               chosen ? chosen_colour : key_colour);
        }
        list.PopClipRect();
        handle_row(plot, view, t);
    }
    const float top = plot.rows_top();
    const PlotArea axis = plot.axis();
    if (box_) {
        const ImVec2 pointer = ImGui::GetIO().MousePos;
        list.AddRect(ImVec2(std::min(box_->x0, pointer.x), std::min(box_->y0, pointer.y)),
                     ImVec2(std::max(box_->x0, pointer.x), std::max(box_->y0, pointer.y)),
                     box_colour, 0.0f, ImDrawFlags_None, 1.0f);
    }
    if (view.loop) {
        for (const double ms : {view.loop->start_ms, view.loop->end_ms}) {
            const float x =
                std::round(plot.x_of(static_cast<float>(ms) - view.part_start_ms)) + 0.5f;
            if (x < axis.x || x > axis.x + axis.width) continue;
            list.AddLine(ImVec2(x, top), ImVec2(x, axis.y + axis.height), loop_colour, 1.0f);
        }
    }
    if (in_part) {
        const float x = std::round(plot.x_of(scene_ms)) + 0.5f;
        if (x >= axis.x && x <= axis.x + axis.width)
            list.AddLine(ImVec2(x, top), ImVec2(x, axis.y + axis.height), playhead_colour, 1.0f);
    }
}

void KeysOverlay::draw_axis(const KeysPlot& plot, const KeysView& view) {
    ImDrawList& list = *ImGui::GetWindowDrawList();
    const PlotArea axis = plot.axis();
    list.AddLine(ImVec2(axis.x, axis.y + 1.0f), ImVec2(axis.x + axis.width, axis.y + 1.0f),
                 shadow_colour, 3.0f);
    list.AddLine(ImVec2(axis.x, axis.y + 1.0f), ImVec2(axis.x + axis.width, axis.y + 1.0f),
                 axis_colour, 1.0f);
    // Labels in demo seconds, or in beats with bars' ticks longer.
    list.PushClipRect(ImVec2(axis.x - 40.0f, axis.y),
                      ImVec2(axis.x + axis.width + 40.0f, axis.y + axis.height), true);
    for (const AxisTick& tick : axis_ticks(plot.view(), axis.width, view.beat)) {
        const float x = std::round(plot.x_of(tick.scene_ms)) + 0.5f;
        const bool labelled = !tick.label.empty();
        list.AddLine(ImVec2(x, axis.y), ImVec2(x, axis.y + (labelled || tick.bar ? 6.0f : 3.0f)),
                     axis_colour, 1.0f);
        if (!labelled) continue;
        const float width = ImGui::CalcTextSize(tick.label.c_str()).x;
        boxed_text(list, ImVec2(x - width / 2.0f, axis.y + 8.0f), axis_colour, tick.label.c_str());
    }
    if (view.beat) {
        boxed_text(list, ImVec2(axis.x - 44.0f, axis.y + 8.0f), faint_colour, "beat");
    } else {
        boxed_text(list, ImVec2(axis.x - 22.0f, axis.y + 8.0f), faint_colour, "s");
    }
    list.PopClipRect();
    // The loop region: a band along the axis's top, whose ends and middle can be dragged.
    std::optional<std::pair<float, float>> loop_x;
    if (view.loop) {
        const float x0 = plot.x_of(static_cast<float>(view.loop->start_ms) - view.part_start_ms);
        const float x1 = plot.x_of(static_cast<float>(view.loop->end_ms) - view.part_start_ms);
        loop_x = std::pair{x0, x1};
        const float left = std::clamp(x0, axis.x, axis.x + axis.width);
        const float right = std::clamp(x1, axis.x, axis.x + axis.width);
        if (right > left)
            list.AddRectFilled(ImVec2(left, axis.y + 2.0f), ImVec2(right, axis.y + 6.0f),
                               loop_colour);
    }
    ImGui::SetCursorScreenPos(ImVec2(axis.x, axis.y));
    ImGui::InvisibleButton("##axis", ImVec2(axis.width, axis.height));
    const float pointer_x = ImGui::GetIO().MousePos.x;
    if (ImGui::IsItemActivated() && loop_x && view.loop) {
        const float pointer_y = ImGui::GetIO().MousePos.y;
        using Part = LoopDrag::Part;
        std::optional<Part> part;
        if (std::fabs(pointer_x - loop_x->first) <= grab_radius) {
            part = Part::start;
        } else if (std::fabs(pointer_x - loop_x->second) <= grab_radius) {
            part = Part::end;
        } else if (pointer_x > loop_x->first && pointer_x < loop_x->second &&
                   pointer_y < axis.y + 8.0f) {
            part = Part::whole;
        }
        if (part)
            loop_drag_ =
                LoopDrag{*part, view.loop->start_ms, view.loop->end_ms, pointer_x, std::nullopt};
    }
    if (ImGui::IsItemActive() && loop_drag_) {
        const double per_px = static_cast<double>(plot.view().span_ms()) / axis.width;
        const double moved = std::round((pointer_x - loop_drag_->from_x) * per_px);
        double start = loop_drag_->start_ms;
        double end = loop_drag_->end_ms;
        const double last = static_cast<double>(demo_last_ms);
        switch (loop_drag_->part) {
            case LoopDrag::Part::start:
                start = std::clamp(start + moved, 0.0, end);
                break;
            case LoopDrag::Part::end:
                end = std::clamp(end + moved, start, last);
                break;
            case LoopDrag::Part::whole: {
                const double by = std::clamp(moved, -start, last - end);
                start += by;
                end += by;
                break;
            }
        }
        if (loop_drag_->sent != std::pair{start, end}) {
            loop_drag_->sent = std::pair{start, end};
            inputs_.emplace_back(LoopTo{start, end});
        }
        return;
    }
    if (!ImGui::IsItemActive()) loop_drag_.reset();
    if (ImGui::IsItemActive()) {
        // Held on the axis, the pointer keeps setting the time, as a drag across the picture does.
        const double ms = static_cast<double>(view.part_start_ms) +
                          static_cast<double>(plot.scene_ms_at(pointer_x));
        if (seeking_ms_ != ms) {
            seeking_ms_ = ms;
            inputs_.emplace_back(SeekTo{ms});
        }
    } else {
        seeking_ms_.reset();
    }
}

void KeysOverlay::handle_wheel(const KeysPlot& plot) {
    const ImGuiIO& io = ImGui::GetIO();
    const PlotArea panel = plot.panel();
    if (!panel.contains(io.MousePos.x, io.MousePos.y)) {
        wheel_x_ = wheel_y_ = 0.0f;
        return;
    }
    const float vertical = std::exchange(wheel_y_, 0.0f);
    const float horizontal = std::exchange(wheel_x_, 0.0f);
    TimeView view = time_view_;
    if (horizontal != 0.0f) view = view.scrolled(-horizontal * scroll_step * view.span_ms());
    if (vertical != 0.0f) {
        // Shift turns the wheel into scrolling; Ctrl, or nothing, zooms.
        if (held(KMOD_SHIFT)) {
            view = view.scrolled(-vertical * scroll_step * view.span_ms());
        } else {
            view =
                view.zoomed(std::pow(zoom_step, vertical), plot.exact_scene_ms_at(io.MousePos.x));
        }
    }
    if (view == time_view_) return;
    time_view_ = view;
    frames_wanted_ = std::max(frames_wanted_, 2);
}

}  // namespace brelvik::preview
