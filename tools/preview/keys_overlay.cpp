// The keys overlay in Dear ImGui: one row per track over the fractals' 18 seconds, the time axis
// below them, drawn from the layout that KeysPlot computes.
#include "preview/keys_overlay.hpp"

#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "diagnostics/fatal_error.hpp"

namespace brelvik::preview {

namespace {

constexpr ImU32 panel_colour = IM_COL32(12, 12, 16, 185);
constexpr ImU32 row_colours[2] = {IM_COL32(255, 255, 255, 10), IM_COL32(255, 255, 255, 22)};
constexpr ImU32 track_colours[track_count] = {
    IM_COL32(255, 170, 60, 255), IM_COL32(110, 200, 255, 255), IM_COL32(160, 230, 120, 255),
    IM_COL32(230, 130, 230, 255), IM_COL32(255, 235, 120, 255)};
constexpr ImU32 text_colour = IM_COL32(235, 235, 235, 255);
constexpr ImU32 faint_colour = IM_COL32(160, 160, 170, 255);
constexpr ImU32 key_colour = IM_COL32(255, 255, 255, 255);
constexpr ImU32 key_outline = IM_COL32(0, 0, 0, 255);
constexpr ImU32 playhead_colour = IM_COL32(255, 80, 80, 255);
constexpr ImU32 axis_colour = IM_COL32(200, 200, 210, 255);
constexpr float key_radius = 3.5f;

// Every event of the pointer is the overlay's while it is shown.
bool is_pointer_event(Uint32 type) {
    return type == SDL_MOUSEMOTION || type == SDL_MOUSEBUTTONDOWN || type == SDL_MOUSEBUTTONUP ||
           type == SDL_MOUSEWHEEL;
}

bool is_keyboard_event(Uint32 type) {
    return type == SDL_KEYDOWN || type == SDL_KEYUP || type == SDL_TEXTINPUT ||
           type == SDL_TEXTEDITING;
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
    ImGui_ImplSDL2_ProcessEvent(&event);
    const bool taken = is_pointer_event(event.type) ||
                       (is_keyboard_event(event.type) && ImGui::GetIO().WantTextInput);
    if (taken) frames_wanted_ = 2;
    return taken;
}

std::vector<PreviewInput> KeysOverlay::take_inputs() { return std::exchange(inputs_, {}); }

void KeysOverlay::hidden() { seeking_ms_.reset(); }

const KeysPlot& KeysOverlay::plot_for(float width, float height,
                                      const tavolune::FractalsKeys& keys) {
    // The curves are sampled again only when the keys or the window change.
    if (!plot_ || plot_->panel().width != std::max(1.0f, width) || plot_->keys() != keys ||
        plot_->panel().y + plot_->panel().height != height) {
        plot_.emplace(width, height, keys);
    }
    return *plot_;
}

void KeysOverlay::draw(const KeysView& view) {
    ImGui::SetCurrentContext(context_);
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    const ImGuiIO& io = ImGui::GetIO();
    const KeysPlot& plot = plot_for(io.DisplaySize.x, io.DisplaySize.y, view.keys);
    const PlotArea panel = plot.panel();
    ImGui::SetNextWindowPos(ImVec2(panel.x, panel.y));
    ImGui::SetNextWindowSize(ImVec2(panel.width, panel.height));
    ImGui::PushStyleColor(ImGuiCol_WindowBg, panel_colour);
    ImGui::Begin("##keys", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                     ImGuiWindowFlags_NoScrollWithMouse);
    ImDrawList& list = *ImGui::GetWindowDrawList();
    const PlotArea controls = plot.controls();
    list.AddText(ImVec2(controls.x, controls.y + 7.0f), faint_colour,
                 "K hides the keys - a click on the time axis seeks");
    draw_rows(plot, view);
    draw_axis(plot);
    ImGui::End();
    ImGui::PopStyleColor();
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    if (frames_wanted_ > 0) --frames_wanted_;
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
        list.AddRectFilled(ImVec2(label.x, row.y), ImVec2(row.x + row.width, row.y + row.height),
                           row_colours[t % 2]);
        list.AddText(ImVec2(label.x + 4.0f, row.y + 4.0f), track_colours[t],
                     std::string(tavolune::fractals_track_names[t]).c_str());
        std::string now_text = in_fractals ? value_text(values[t]) : std::string("-");
        if (in_fractals && view.keys.tracks[t].input == tavolune::TrackInput::cycle) {
            char h[32];
            std::snprintf(h, sizeof h, "   h %.0f", static_cast<double>(cycle_input_at(scene_ms)));
            now_text += h;
        }
        list.AddText(ImVec2(label.x + 4.0f, row.y + 19.0f), text_colour, now_text.c_str());

        const std::vector<float>& times = plot.sample_times();
        const std::vector<float>& samples = plot.samples(t);
        points.resize(times.size());
        for (std::size_t i = 0; i < times.size(); ++i)
            points[i] = ImVec2(plot.x_of(times[i]), plot.y_of(t, samples[i]));
        list.PushClipRect(ImVec2(row.x, row.y), ImVec2(row.x + row.width, row.y + row.height),
                          true);
        list.AddPolyline(points.data(), static_cast<int>(points.size()), track_colours[t],
                         ImDrawFlags_None, 1.5f);
        list.PopClipRect();
        for (const KeyMark& mark : plot.marks(t)) {
            list.AddCircleFilled(ImVec2(mark.x, mark.y), key_radius + 1.0f, key_outline, 12);
            list.AddCircleFilled(ImVec2(mark.x, mark.y), key_radius, key_colour, 12);
        }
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
    list.AddLine(ImVec2(axis.x, axis.y + 0.5f), ImVec2(axis.x + axis.width, axis.y + 0.5f),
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
        list.AddText(ImVec2(x - width / 2.0f, axis.y + 7.0f), axis_colour, text.c_str());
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
