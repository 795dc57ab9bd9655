// The window's panels in Dear ImGui: an error panel at the top, the key list in the middle, the
// frame figures at the top right.
#include "preview/window_panels.hpp"

#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "diagnostics/fatal_error.hpp"
#include "preview/key_list.hpp"

namespace brelvik::preview {

namespace {

constexpr ImU32 panel_colour = IM_COL32(12, 12, 16, 215);
constexpr ImU32 error_colour = IM_COL32(255, 110, 90, 255);
constexpr ImU32 text_colour = IM_COL32(235, 235, 235, 255);
constexpr ImU32 faint_colour = IM_COL32(160, 160, 170, 255);
constexpr ImU32 fault_line_colour = IM_COL32(90, 30, 30, 255);
constexpr ImU32 interval_colour = IM_COL32(110, 200, 255, 255);
constexpr float margin = 8.0f;
// The graph's height spans three display intervals: a missed blank shows at two.
constexpr float graph_intervals = 3.0f;

constexpr ImGuiWindowFlags panel_flags =
    ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
    ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoFocusOnAppearing |
    ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_AlwaysAutoResize;

// The panel's height.
float draw_errors(const PanelsView& view, float width) {
    ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
    ImGui::SetNextWindowSizeConstraints(ImVec2(width, 0.0f), ImVec2(width, 1.0e6f));
    ImGui::Begin("##errors", nullptr, panel_flags);
    bool first = true;
    for (const ErrorPanelText& error : view.errors) {
        if (!first) ImGui::Separator();
        first = false;
        ImGui::PushStyleColor(ImGuiCol_Text, error_colour);
        ImGui::TextUnformatted(error.heading().c_str());
        ImGui::PopStyleColor();
        for (const std::string& line : error.message) ImGui::TextUnformatted(line.c_str());
        if (error.source.empty()) continue;
        ImGui::Spacing();
        for (const SourceLine& line : error.source) {
            char number[16];
            std::snprintf(number, sizeof number, "%5d  ", line.number);
            const std::string text = number + line.text;
            if (line.at_fault) {
                const ImVec2 at = ImGui::GetCursorScreenPos();
                ImGui::GetWindowDrawList()->AddRectFilled(
                    at, ImVec2(at.x + width, at.y + ImGui::GetTextLineHeight()), fault_line_colour);
            }
            ImGui::PushStyleColor(ImGuiCol_Text, line.at_fault ? text_colour : faint_colour);
            ImGui::TextUnformatted(text.c_str());
            ImGui::PopStyleColor();
        }
    }
    const float height = ImGui::GetWindowHeight();
    ImGui::End();
    return height;
}

void draw_help(float width, float height) {
    ImGui::SetNextWindowPos(ImVec2(width / 2.0f, height / 2.0f), ImGuiCond_Always,
                            ImVec2(0.5f, 0.5f));
    ImGui::Begin("##help", nullptr, panel_flags);
    ImGui::PushStyleColor(ImGuiCol_Text, faint_colour);
    ImGui::TextUnformatted("brelvik-preview's keys (F1 or ? hides them)");
    ImGui::PopStyleColor();
    ImGui::Spacing();
    float column = 0.0f;
    for (const KeyHelp& key : preview_key_list()) {
        column = std::max(
            column, ImGui::CalcTextSize(key.keys.data(), key.keys.data() + key.keys.size()).x);
    }
    column += 16.0f;
    for (const KeyHelp& key : preview_key_list()) {
        ImGui::TextUnformatted(key.keys.data(), key.keys.data() + key.keys.size());
        ImGui::SameLine(column + ImGui::GetStyle().WindowPadding.x);
        ImGui::PushStyleColor(ImGuiCol_Text, faint_colour);
        ImGui::TextUnformatted(key.meaning.data(), key.meaning.data() + key.meaning.size());
        ImGui::PopStyleColor();
    }
    ImGui::End();
}

// A line of text on a dark box of its own size.
void boxed_line(const char* text, ImU32 colour = text_colour) {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const ImVec2 size = ImGui::CalcTextSize(text);
    ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(at.x - 3.0f, at.y - 1.0f),
                                              ImVec2(at.x + size.x + 3.0f, at.y + size.y + 1.0f),
                                              panel_colour);
    ImGui::PushStyleColor(ImGuiCol_Text, colour);
    ImGui::TextUnformatted(text);
    ImGui::PopStyleColor();
}

// Over the picture with no panel behind it: llvmpipe pays for every blended pixel, and the bound
// for all of it is 0.3 ms a frame at 1920 x 1080. Only the text has a box; the graph is lines.
void draw_figures(const PanelsView& view, float width, float top) {
    constexpr float graph_width = 300.0f;
    constexpr float graph_height = 80.0f;
    ImGui::SetNextWindowPos(ImVec2(width - margin, top + margin), ImGuiCond_Always,
                            ImVec2(1.0f, 0.0f));
    ImGui::PushStyleColor(ImGuiCol_WindowBg, IM_COL32(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_FrameBg, IM_COL32(0, 0, 0, 0));
    ImGui::Begin("##figures", nullptr, panel_flags);
    char line[96];
    if (view.rate) {
        std::snprintf(line, sizeof line, "%d fps, %.1f ms a frame", view.rate->frames,
                      view.rate->mean_ms);
    } else {
        std::snprintf(line, sizeof line, "no frame in the last second");
    }
    boxed_line(line);
    std::snprintf(line, sizeof line, "drawn at %d x %d", view.drawn.width, view.drawn.height);
    boxed_line(line);
    const auto interval = static_cast<float>(view.display_interval_ms);
    const float scale_max = interval * graph_intervals;
    const FrameTimes* times = view.frame_times;
    const std::size_t count = times != nullptr ? times->count() : 0;
    double recorded_ms = 0.0;
    for (std::size_t i = 0; i < count; ++i) recorded_ms += times->at(i);
    // The graph's own rectangle, reserved as an item, and one polyline over it: a point for every
    // three pixels across, each the longest time of the frames it stands for, so a missed blank is
    // never averaged away. llvmpipe pays for each triangle (bench/h_graph_instructions.sh): this
    // is a third of those of ImGui's plot of every frame.
    ImGui::Dummy(ImVec2(graph_width, graph_height));
    const ImVec2 low = ImGui::GetItemRectMin();
    const ImVec2 high = ImGui::GetItemRectMax();
    ImDrawList* draw = ImGui::GetWindowDrawList();
    if (count >= 2) {
        constexpr std::size_t most_points = static_cast<std::size_t>(graph_width / 3.0f);
        float heights[most_points];
        const std::size_t points = graph_heights(*times, heights);
        ImVec2 polyline[most_points];
        for (std::size_t p = 0; p < points; ++p) {
            const float x = static_cast<float>(p) / static_cast<float>(points - 1);
            const float y = std::clamp(heights[p] / scale_max, 0.0f, 1.0f);
            polyline[p] = ImVec2(low.x + x * (high.x - low.x), high.y - y * (high.y - low.y));
        }
        draw->AddPolyline(polyline, static_cast<int>(points),
                          ImGui::GetColorU32(ImGuiCol_PlotLines), ImDrawFlags_None, 1.0f);
    }
    // The display's interval across it.
    const float y = high.y - (high.y - low.y) * (interval / scale_max);
    draw->AddLine(ImVec2(low.x, y), ImVec2(high.x, y), interval_colour);
    // Short: every pixel of a box and a glyph is blended.
    std::snprintf(line, sizeof line, "frame times, %.0f s; line: %.1f ms, %.0f Hz",
                  recorded_ms / 1000.0, view.display_interval_ms,
                  1000.0 / view.display_interval_ms);
    boxed_line(line, faint_colour);
    ImGui::End();
    ImGui::PopStyleColor(2);
}

// The take's progress at the bottom left, where neither the errors nor the figures are.
void draw_take(const TakeProgress& take, float height) {
    ImGui::SetNextWindowPos(ImVec2(margin, height - margin), ImGuiCond_Always, ImVec2(0.0f, 1.0f));
    ImGui::Begin("##take", nullptr, panel_flags);
    char line[128];
    std::snprintf(line, sizeof line, "recording the take %.3f to %.3f s: ", take.from_ms / 1000.0,
                  take.to_ms / 1000.0);
    std::string text = line;
    if (take.finishing) {
        text += "all " + std::to_string(take.total) + " frames rendered, finishing the video";
    } else {
        text += "frame " + std::to_string(take.written) + " of " + std::to_string(take.total);
    }
    ImGui::TextUnformatted(text.c_str());
    ImGui::ProgressBar(take.total > 0 ? static_cast<float>(take.written) /
                                            static_cast<float>(take.total)
                                      : 0.0f,
                       ImVec2(ImGui::CalcTextSize(text.c_str()).x, 0.0f), "");
    ImGui::PushStyleColor(ImGuiCol_Text, faint_colour);
    ImGui::TextUnformatted("the preview is paused until it is written; R abandons it");
    ImGui::PopStyleColor();
    ImGui::End();
}

}  // namespace

std::size_t graph_heights(const FrameTimes& times, std::span<float> heights) {
    const std::size_t count = times.count();
    const std::size_t points = std::min(count, heights.size());
    for (std::size_t p = 0; p < points; ++p) {
        const std::size_t first = p * count / points;
        const std::size_t end = std::max(first + 1, (p + 1) * count / points);
        float longest = 0.0f;
        for (std::size_t i = first; i < end; ++i) longest = std::max(longest, times.at(i));
        heights[p] = longest;
    }
    return points;
}

WindowPanels::WindowPanels() {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    context_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowRounding = 0.0f;
    style.WindowBorderSize = 0.0f;
    style.Colors[ImGuiCol_WindowBg] = ImGui::ColorConvertU32ToFloat4(panel_colour);
    if (!ImGui_ImplOpenGL3_Init()) {
        ImGui::DestroyContext(context_);
        ImGui::SetCurrentContext(previous);
        throw FatalError("cannot show the panels: ImGui's OpenGL backend did not start");
    }
    ImGui::SetCurrentContext(previous);
}

WindowPanels::~WindowPanels() {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(context_);
    ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext(context_);
    ImGui::SetCurrentContext(previous == context_ ? nullptr : previous);
}

void WindowPanels::draw(const PanelsView& view, int width, int height) {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
    // Nothing here moves by the clock: a fixed step keeps the drawing the same on every run.
    io.DeltaTime = 1.0f / 60.0f;
    ImGui_ImplOpenGL3_NewFrame();
    // ImGui measures a window that appears in a frame of its own before it draws it, and a paused
    // preview presents once: a frame that is measured and not drawn comes first.
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) ImGui::EndFrame();
        ImGui::NewFrame();
        float figures_top = 0.0f;
        if (!view.errors.empty()) figures_top = draw_errors(view, io.DisplaySize.x);
        if (view.help) draw_help(io.DisplaySize.x, io.DisplaySize.y);
        if (view.figures) draw_figures(view, io.DisplaySize.x, figures_top);
        if (view.take) draw_take(*view.take, io.DisplaySize.y);
    }
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    ImGui::SetCurrentContext(previous);
}

}  // namespace brelvik::preview
