// The keys overlay: the fractals' tracks drawn with Dear ImGui over the preview's picture, and what
// the pointer does on them turned into the preview's inputs.
#pragma once

#include <SDL.h>

#include <optional>
#include <vector>

#include "preview/keys_plot.hpp"
#include "preview/keys_view.hpp"
#include "preview/preview_command.hpp"

struct ImGuiContext;

namespace brelvik::preview {

class KeysOverlay {
public:
    // ImGui's own context with its SDL2 and OpenGL 3 backends, on the window and the context
    // current now, which must outlive it. ImGui resolves its own GL entry points; it writes no
    // settings file. Throws a FatalError when the GL backend cannot start.
    explicit KeysOverlay(SDL_Window* window);
    ~KeysOverlay();
    KeysOverlay(const KeysOverlay&) = delete;
    KeysOverlay& operator=(const KeysOverlay&) = delete;

    // Hands the event to ImGui; whether the overlay keeps it from the preview: every event of the
    // pointer, and the keyboard's while a field takes typing.
    bool take(const SDL_Event& event);
    // Draws the overlay from the view into the bound framebuffer, the window's default one.
    void draw(const KeysView& view);
    // What the last draws made of the pointer, in order: seeks, and so on. Emptied.
    std::vector<PreviewInput> take_inputs();
    // The overlay was just hidden: a drag under way ends here.
    void hidden();
    // ImGui sees a click or a release one frame later: another frame is needed to settle it.
    bool wants_frame() const { return frames_wanted_ > 0; }

private:
    void draw_rows(const KeysPlot& plot, const KeysView& view);
    void draw_axis(const KeysPlot& plot);
    const KeysPlot& plot_for(float width, float height, const tavolune::FractalsKeys& keys);

    SDL_Window* window_;
    ImGuiContext* context_ = nullptr;
    std::optional<KeysPlot> plot_;
    std::vector<PreviewInput> inputs_;
    int frames_wanted_ = 0;
    // The last time sent while the axis is held, so that a held pointer sends nothing more.
    std::optional<double> seeking_ms_;
};

}  // namespace brelvik::preview
