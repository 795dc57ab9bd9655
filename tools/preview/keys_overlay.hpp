// The keys overlay: the tracks drawn with Dear ImGui over the preview's picture as a timeline, and
// what the pointer does on them turned into the preview's inputs.
#pragma once

#include <SDL.h>

#include <array>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include "preview/keys_plot.hpp"
#include "preview/keys_view.hpp"
#include "preview/preview_command.hpp"
#include "preview/time_view.hpp"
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
    // The stretch of time the axis shows: the wheel zooms it around the pointer and scrolls it.
    const TimeView& time_view() const { return time_view_; }
    void set_time_view(const TimeView& view) { time_view_ = view; }
    // The keys snap to 1/division of a beat while there is a grid; 0 places them freely.
    int snap_division() const { return snap_division_; }
    // How many triangles the last draw gave the GL: what a software rasteriser pays for most.
    int drawn_triangles() const { return drawn_triangles_; }

private:
    void draw_controls(const KeysPlot& plot, const KeysView& view);
    void draw_chosen_controls(const KeysView& view, KeyPlace place, float& right_of);
    // The choice of 1/division of a beat that keys snap to, at right_of, which it moves on.
    void snap_control(float& right_of);
    void draw_grid(const KeysPlot& plot, const KeysView& view);
    void draw_waveform(const KeysPlot& plot, const KeysView& view);
    void draw_rows(const KeysPlot& plot, const KeysView& view);
    // A press on a key chooses it (Shift adds it or takes it out) and starts a drag of it, or of
    // all the keys chosen when it is one of them; a press off the keys starts a box that chooses
    // the keys within it, a double click there adds one; moving with it held drags.
    void handle_row(const KeysPlot& plot, const KeysView& view, std::size_t track);
    void drag_step(const KeysPlot& plot, const KeysView& view);
    // The drag's key chosen, or with it the selection it is one of.
    void choose_dragged(const KeysView& view);
    void draw_axis(const KeysPlot& plot, const KeysView& view);
    // The wheel over the overlay: zooms around the pointer, or with Shift scrolls.
    void handle_wheel(const KeysPlot& plot);
    // The scene time that a column gives a key: on the grid unless Ctrl is held (a window manager
    // may take Alt with a drag for itself) or there is none.
    float placed_scene_ms(const KeysPlot& plot, const KeysView& view, float x) const;
    const KeysPlot& plot_for(float width, float height, const KeysView& view);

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
    // go), how far the pointer went (a tenth of it while Shift is held) and the last move sent;
    // many when every chosen key moves with it.
    struct Drag {
        KeyMark mark;
        tavolune::Key key;
        float start_x;
        float start_y;
        float last_x;
        float last_y;
        float dx = 0.0f;
        float dy = 0.0f;
        float time;
        float value;
        std::vector<ValueSpan> spans;
        bool many = false;
        bool moved = false;
        // Pressed with Shift: a toggle of the key in the selection unless it moves.
        bool toggles = false;
    };
    std::optional<Drag> drag_;
    // A box being drawn off the keys to choose those within it; additive with Shift.
    struct Box {
        float x0;
        float y0;
        bool adds;
    };
    std::optional<Box> box_;
    // The loop region held on the axis: an end of it, or the whole region, from where it was.
    struct LoopDrag {
        enum class Part { start, end, whole } part;
        double start_ms;
        double end_ms;
        float from_x;
        std::optional<std::pair<double, double>> sent;
    };
    std::optional<LoopDrag> loop_drag_;
    // The value field's number while it is typed in; the chosen key's value otherwise; so too
    // the time field in the axis's units.
    float typed_value_ = 0.0f;
    bool typing_ = false;
    double typed_time_ = 0.0;
    bool typing_time_ = false;
    TimeView time_view_;
    int drawn_triangles_ = 0;
    // The wheel's notches since the last frame, up and right.
    float wheel_y_ = 0.0f;
    float wheel_x_ = 0.0f;
    int snap_division_ = 1;
    TrackMenu track_menu_;
};

}  // namespace brelvik::preview
