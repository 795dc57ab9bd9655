// The keys overlay in Dear ImGui: one row per track over the fractals' 18 seconds, the time axis
// below them, drawn from the layout that KeysPlot computes.
#include "preview/keys_overlay.hpp"

#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "diagnostics/fatal_error.hpp"

namespace brelvik::preview {

namespace {

constexpr ImU32 panel_colour = IM_COL32(12, 12, 16, 200);
constexpr ImU32 separator_colour = IM_COL32(255, 255, 255, 60);
constexpr ImU32 shadow_colour = IM_COL32(0, 0, 0, 150);
constexpr ImU32 track_colours[track_count] = {
    IM_COL32(255, 170, 60, 255), IM_COL32(110, 200, 255, 255), IM_COL32(160, 230, 120, 255),
    IM_COL32(230, 130, 230, 255), IM_COL32(255, 235, 120, 255)};
constexpr ImU32 text_colour = IM_COL32(235, 235, 235, 255);
constexpr ImU32 faint_colour = IM_COL32(160, 160, 170, 255);
constexpr ImU32 key_colour = IM_COL32(255, 255, 255, 255);
constexpr ImU32 key_outline = IM_COL32(0, 0, 0, 255);
constexpr ImU32 playhead_colour = IM_COL32(255, 80, 80, 255);
constexpr ImU32 axis_colour = IM_COL32(200, 200, 210, 255);
constexpr ImU32 chosen_colour = IM_COL32(255, 220, 40, 255);
constexpr ImU32 refusal_colour = IM_COL32(255, 110, 90, 255);
constexpr float key_half = 3.0f;
// How near a key the pointer must be pressed to take it.
constexpr float grab_radius = 7.0f;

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
    typing_ = false;
}

const KeysPlot& KeysOverlay::plot_for(float width, float height,
                                      const tavolune::FractalsKeys& keys) {
    // The curves are sampled again only when the keys or the window change; the rows keep their
    // spans while a key is dragged, so that none rescales under the pointer.
    const auto spans = drag_ ? std::optional(drag_->spans) : std::nullopt;
    if (!plot_ || plot_->panel().width != std::max(1.0f, width) || plot_->keys() != keys ||
        plot_->panel().y + plot_->panel().height != height || (spans && plot_->spans() != *spans)) {
        plot_.emplace(width, height, keys, spans);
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
    const KeysPlot& plot = plot_for(io.DisplaySize.x, io.DisplaySize.y, view.keys);
    const PlotArea panel = plot.panel();
    ImGui::SetNextWindowPos(ImVec2(panel.x, panel.y));
    ImGui::SetNextWindowSize(ImVec2(panel.width, panel.height));
    ImGui::PushStyleColor(ImGuiCol_WindowBg, IM_COL32(0, 0, 0, 0));
    ImGui::Begin("##keys", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                     ImGuiWindowFlags_NoScrollWithMouse);
    draw_controls(plot, view);
    draw_rows(plot, view);
    draw_axis(plot);
    ImGui::End();
    ImGui::PopStyleColor();
    ImGui::Render();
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
        const char* help =
            "K hides the keys - a click on the time axis seeks - drag a key - double-click adds "
            "one";
        boxed_text(list, ImVec2(controls.x, text_y), faint_colour, help);
        right_of += ImGui::CalcTextSize(help).x;
    } else {
        const KeyPlace place = *view.selected;
        const tavolune::KeyTrack& track = tracks[place.track];
        const tavolune::Key& key = track.keys[place.index];
        char what[96];
        const bool on_cycle = track.input == tavolune::TrackInput::cycle;
        std::snprintf(what, sizeof what, "%s key %zu at %s%g%s", track.uniform.c_str(), place.index,
                      on_cycle ? "h " : "", static_cast<double>(key.time), on_cycle ? "" : " ms");
        // One box behind the key's controls, drawn below them once their extent is known.
        list.ChannelsSplit(2);
        list.ChannelsSetCurrent(1);
        list.AddText(ImVec2(controls.x, text_y), chosen_colour, what);
        float x = controls.x + ImGui::CalcTextSize(what).x + 16.0f;
        if (!typing_) typed_value_ = key.value;
        ImGui::SetCursorScreenPos(ImVec2(x, controls.y + 3.0f));
        ImGui::SetNextItemWidth(90.0f);
        if (ImGui::InputFloat("value", &typed_value_, 0.0f, 0.0f, "%.3f",
                              ImGuiInputTextFlags_EnterReturnsTrue)) {
            inputs_.emplace_back(KeysEdit{SetKeyValue{place, typed_value_}});
        }
        typing_ = ImGui::IsItemActive();
        x = ImGui::GetItemRectMax().x + 16.0f;
        ImGui::SetCursorScreenPos(ImVec2(x, controls.y + 3.0f));
        ImGui::SetNextItemWidth(110.0f);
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
        const ImGuiStyle& style = ImGui::GetStyle();
        right_of = ImGui::GetItemRectMax().x + style.ItemInnerSpacing.x +
                   ImGui::CalcTextSize("curve").x + 16.0f;
        const char* help = "Delete removes it";
        list.AddText(ImVec2(right_of, text_y), faint_colour, help);
        right_of += ImGui::CalcTextSize(help).x;
        list.ChannelsSetCurrent(0);
        list.AddRectFilled(ImVec2(controls.x - 3.0f, controls.y + 1.0f),
                           ImVec2(right_of + 3.0f, controls.y + controls.height - 2.0f),
                           panel_colour);
        list.ChannelsMerge();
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

void KeysOverlay::handle_row(const KeysPlot& plot, std::size_t track) {
    const PlotArea row = plot.row(track);
    // Wider than the row by a key's grab, so that the keys at either end can be taken whole.
    ImGui::SetCursorScreenPos(ImVec2(row.x - grab_radius, row.y));
    ImGui::PushID(static_cast<int>(track));
    ImGui::InvisibleButton("##row", ImVec2(row.width + 2 * grab_radius, row.height));
    ImGui::PopID();
    const ImVec2 pointer = ImGui::GetIO().MousePos;
    if (ImGui::IsItemActivated()) {
        const auto mark = plot.mark_near(track, pointer.x, pointer.y, grab_radius);
        if (mark) {
            const tavolune::Key& key = plot.keys().tracks[track].keys[mark->index];
            drag_ = Drag{*mark, pointer.x, pointer.y, key.time, key.value, plot.spans()};
            inputs_.emplace_back(KeysEdit{SelectKey{KeyPlace{track, mark->index}}});
        } else if (double_click_) {
            const float time = plot.track_input_at(track, plot.scene_ms_at(pointer.x));
            inputs_.emplace_back(KeysEdit{AddKey{track, time}});
        } else {
            inputs_.emplace_back(KeysEdit{SelectKey{std::nullopt}});
        }
    }
    if (!drag_ || drag_->mark.track != track) return;
    if (ImGui::IsItemActive()) {
        // The key moves as far as the pointer did; a way it did not move keeps its number whole.
        const float dx = pointer.x - drag_->start_x;
        const float dy = pointer.y - drag_->start_y;
        if (!drag_->moved && std::fabs(dx) < 2.0f && std::fabs(dy) < 2.0f) return;
        const tavolune::Key& key = plot.keys().tracks[track].keys[drag_->mark.index];
        const float time =
            dx == 0.0f ? key.time : plot.key_time_at(drag_->mark, drag_->mark.x + dx);
        const float value = dy == 0.0f ? key.value : plot.value_at_y(track, drag_->mark.y + dy);
        if (drag_->moved && time == drag_->time && value == drag_->value) return;
        drag_->moved = true;
        drag_->time = time;
        drag_->value = value;
        inputs_.emplace_back(KeysEdit{MoveKey{KeyPlace{track, drag_->mark.index}, time, value}});
    } else if (ImGui::IsItemDeactivated()) {
        if (drag_->moved) inputs_.emplace_back(KeysEdit{EndDrag{}});
        drag_.reset();
    }
}

void KeysOverlay::draw_rows(const KeysPlot& plot, const KeysView& view) {
    ImDrawList& list = *ImGui::GetWindowDrawList();
    const float scene_ms = view.shown_ms - scene_switch_ms;
    const bool in_fractals = scene_ms >= 0.0f;
    const tavolune::FractalsValues now = view.keys.values_at(std::max(0.0f, scene_ms));
    const std::array<float, track_count> values = {now.julia_x, now.julia_y, now.phoenix_x,
                                                   now.phoenix_y, now.mix};
    std::vector<ImVec2> points;
    for (std::size_t t = 0; t < track_count; ++t) {
        const PlotArea row = plot.row(t);
        const PlotArea label = plot.label(t);

        const std::string name(tavolune::fractals_track_names[t]);
        std::string now_text = in_fractals ? value_text(values[t]) : std::string("-");
        if (in_fractals && view.keys.tracks[t].input == tavolune::TrackInput::cycle) {
            char h[32];
            std::snprintf(h, sizeof h, "   h %.0f", static_cast<double>(cycle_input_at(scene_ms)));
            now_text += h;
        }
        const float width =
            std::max(ImGui::CalcTextSize(name.c_str()).x, ImGui::CalcTextSize(now_text.c_str()).x);
        list.AddRectFilled(ImVec2(label.x, row.y + 2.0f),
                           ImVec2(label.x + width + 8.0f, row.y + 35.0f), panel_colour);
        list.AddText(ImVec2(label.x + 4.0f, row.y + 4.0f), track_colours[t], name.c_str());
        list.AddText(ImVec2(label.x + 4.0f, row.y + 19.0f), text_colour, now_text.c_str());

        // A whole thickness: ImGui then draws each segment as one textured quad, and a software
        // rasteriser pays for every triangle.
        const std::vector<PlotPoint>& line = plot.line(t);
        points.resize(line.size());
        for (std::size_t i = 0; i < line.size(); ++i) points[i] = ImVec2(line[i].x, line[i].y);
        list.AddLine(ImVec2(row.x, row.y + 0.5f), ImVec2(row.x + row.width, row.y + 0.5f),
                     separator_colour, 1.0f);
        list.AddPolyline(points.data(), static_cast<int>(points.size()), track_colours[t],
                         ImDrawFlags_None, 2.0f);
        // Squares of two triangles each, where a circle takes ten.
        for (const KeyMark& mark : plot.marks(t)) {
            const bool chosen = view.selected == KeyPlace{t, mark.index};
            const float half = chosen ? key_half + 2.0f : key_half;
            const float x = std::round(mark.x);
            const float y = std::round(mark.y);
            list.AddRectFilled(ImVec2(x - half - 1.0f, y - half - 1.0f),
                               ImVec2(x + half + 1.0f, y + half + 1.0f), key_outline);
            list.AddRectFilled(ImVec2(x - half, y - half), ImVec2(x + half, y + half),
                               chosen ? chosen_colour : key_colour);
        }
        handle_row(plot, t);
    }
    if (in_fractals) {
        const float x = std::round(plot.x_of(scene_ms)) + 0.5f;
        const PlotArea top = plot.row(0);
        const PlotArea axis = plot.axis();
        list.AddLine(ImVec2(x, top.y), ImVec2(x, axis.y + axis.height), playhead_colour, 1.0f);
    }
}

void KeysOverlay::draw_axis(const KeysPlot& plot) {
    ImDrawList& list = *ImGui::GetWindowDrawList();
    const PlotArea axis = plot.axis();
    list.AddLine(ImVec2(axis.x, axis.y + 1.0f), ImVec2(axis.x + axis.width, axis.y + 1.0f),
                 shadow_colour, 3.0f);
    list.AddLine(ImVec2(axis.x, axis.y + 1.0f), ImVec2(axis.x + axis.width, axis.y + 1.0f),
                 axis_colour, 1.0f);
    // A label every second where they fit, every other one where they do not.
    const int step = axis.width / 18.0f >= 30.0f ? 1 : 2;
    for (int second = 0; second <= 18; ++second) {
        const float x = std::round(plot.x_of(static_cast<float>(second) * 1000.0f)) + 0.5f;
        const bool labelled = second % step == 0;
        list.AddLine(ImVec2(x, axis.y), ImVec2(x, axis.y + (labelled ? 6.0f : 3.0f)), axis_colour,
                     1.0f);
        if (!labelled) continue;
        const std::string text = std::to_string(second + 12);
        const float width = ImGui::CalcTextSize(text.c_str()).x;
        boxed_text(list, ImVec2(x - width / 2.0f, axis.y + 8.0f), axis_colour, text.c_str());
    }
    ImGui::SetCursorScreenPos(ImVec2(axis.x, axis.y));
    ImGui::InvisibleButton("##axis", ImVec2(axis.width, axis.height));
    if (ImGui::IsItemActive()) {
        // Held on the axis, the pointer keeps setting the time, as a drag across the picture does.
        const double ms =
            static_cast<double>(scene_switch_ms) + plot.scene_ms_at(ImGui::GetIO().MousePos.x);
        if (seeking_ms_ != ms) {
            seeking_ms_ = ms;
            inputs_.emplace_back(SeekTo{ms});
        }
    } else {
        seeking_ms_.reset();
    }
}

}  // namespace brelvik::preview
