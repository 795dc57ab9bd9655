// The keys overlay: the fractals' tracks drawn with Dear ImGui over the preview's picture, and what
// the pointer does on them turned into the preview's inputs.
#pragma once

#include <SDL.h>

#include <array>
#include <deque>
#include <optional>
#include <vector>

#include "preview/keys_plot.hpp"
#include "preview/keys_view.hpp"
#include "preview/preview_command.hpp"
#include "preview/track_menu.hpp"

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
    bool wants_frame() const { return frames_wanted_ > 0 || !button_changes_.empty(); }

private:
    void draw_controls(const KeysPlot& plot, const KeysView& view);
    void draw_rows(const KeysPlot& plot, const KeysView& view);
    // A press on a row chooses the key under it (and starts its drag) or none; a double click
    // off the keys adds one; moving with it held drags the chosen key.
    void handle_row(const KeysPlot& plot, std::size_t track);
    void draw_axis(const KeysPlot& plot);
    const KeysPlot& plot_for(float width, float height, const tavolune::FractalsKeys& keys);

    SDL_Window* window_;
    ImGuiContext* context_ = nullptr;
    std::optional<KeysPlot> plot_;
    std::vector<PreviewInput> inputs_;
    int frames_wanted_ = 0;
    // Where the pointer's last event put it in the window; none once it left.
    struct Point {
        float x;
        float y;
    };
    std::optional<Point> pointer_;
    // The buttons' changes not yet handed to ImGui, and the buttons held as handed.
    struct ButtonChange {
        int button;
        bool down;
        Point at;
        int clicks;  // SDL's count of quick presses in one place, from the events' own times
    };
    std::deque<ButtonChange> button_changes_;
    std::array<bool, 3> held_{};
    // Where ImGui was last told the pointer is.
    std::optional<Point> fed_;
    // The press handed over this frame is a double click's second, as the events timed it: the
    // frames, which hand over one change each, may come too far apart for ImGui's own count.
    bool double_click_ = false;
    // The last time sent while the axis is held, so that a held pointer sends nothing more.
    std::optional<double> seeking_ms_;
    // A key held by the pointer: where it was taken, the rows' spans then (kept until it is let
    // go) and the last move sent.
    struct Drag {
        KeyMark mark;
        float start_x;
        float start_y;
        float time;
        float value;
        std::array<ValueSpan, track_count> spans;
        bool moved = false;
    };
    std::optional<Drag> drag_;
    // The value field's number while it is typed in; the chosen key's value otherwise.
    float typed_value_ = 0.0f;
    bool typing_ = false;
    TrackMenu track_menu_;
};

}  // namespace brelvik::preview
