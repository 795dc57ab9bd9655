// The panels drawn with Dear ImGui over the preview's window, never into its picture: the files
// that do not build, the key list, and the frame figures with their graph.
#pragma once

#include <cstddef>
#include <span>

#include "preview/panels_view.hpp"

struct ImGuiContext;

namespace brelvik::preview {

// The H graph's points into heights, oldest first: the record's times in at most heights.size()
// groups of neighbours, each the longest of its group, so a missed blank shows however many frames
// a point stands for. How many points there are.
std::size_t graph_heights(const FrameTimes& times, std::span<float> heights);

class WindowPanels {
public:
    // ImGui's own context, apart from the keys overlay's, with its OpenGL 3 backend on the context
    // current now, which must outlive it. The panels take no input: no platform backend. Throws a
    // FatalError when the backend cannot start.
    WindowPanels();
    ~WindowPanels();
    WindowPanels(const WindowPanels&) = delete;
    WindowPanels& operator=(const WindowPanels&) = delete;

    // Draws what the view shows into the bound framebuffer, of width x height pixels.
    void draw(const PanelsView& view, int width, int height);

private:
    ImGuiContext* context_ = nullptr;
};

}  // namespace brelvik::preview
