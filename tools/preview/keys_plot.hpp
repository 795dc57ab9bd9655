// Where the keys overlay draws the tracks in a window: its rows, its time axis over the stretch
// shown, each curve as the scene evaluates it and each key's places, apart from any drawing
// library.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "preview/time_view.hpp"
#include "tavolune/fractals_keys.hpp"
#include "timeline.hpp"

namespace brelvik::preview {

struct PlotArea {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    bool contains(float px, float py) const {
        return px >= x && px < x + width && py >= y && py < y + height;
    }
};

struct PlotPoint {
    float x = 0.0f;
    float y = 0.0f;
};

// The values a row spans, bottom to top.
struct ValueSpan {
    float low = 0.0f;
    float high = 1.0f;
    bool operator==(const ValueSpan&) const = default;
};

// One place where a key is drawn. A key of a track on the scene time has one; a key of the mix,
// which runs on the cycle input h, has one in each half-cycle where h passes its time: h falls
// from 2500 to -500 over the first 3 seconds of each 6 and rises back over the others.
struct KeyMark {
    std::size_t track = 0;
    std::size_t index = 0;
    float scene_ms = 0.0f;  // where it is drawn on the axis
    float x = 0.0f;
    float y = 0.0f;
    // For a mix key, the start of the 6 seconds it is drawn in: a drag sets h within them.
    float cycle_start_ms = 0.0f;
};

class KeysPlot {
public:
    // The layout for a window of this size in pixels, one row per track, with each row's span
    // fitted to its keys and curve, or the spans given (kept fixed while a key is dragged, so the
    // row does not rescale under the pointer); the axis shows the view's stretch, and a strip for
    // the music's waveform lies between the rows and the axis when asked for.
    KeysPlot(float window_width, float window_height, const tavolune::FractalsKeys& keys,
             const std::optional<std::vector<ValueSpan>>& spans = std::nullopt,
             const TimeView& view = {}, bool with_waveform = false);

    const tavolune::FractalsKeys& keys() const { return keys_; }
    const TimeView& view() const { return view_; }
    std::size_t track_count() const { return rows_.size(); }
    // The whole overlay, the strip of controls at its top, a track's row and the time axis below
    // the rows, whose width is the plot's: the rows' curves lie over the axis's width.
    PlotArea panel() const { return panel_; }
    PlotArea controls() const { return controls_; }
    PlotArea row(std::size_t track) const { return rows_[track]; }
    // Left of a row: the track's name and its value now.
    PlotArea label(std::size_t track) const;
    // Where the first row's top is, or would be: a scene may have no tracks yet.
    float rows_top() const { return controls_.y + controls_.height; }
    // Where the rows' labels begin.
    float labels_x() const { return controls_.x; }
    PlotArea axis() const { return axis_; }
    // Between the last row and the axis; no height without a waveform.
    PlotArea waveform() const { return waveform_; }
    ValueSpan span(std::size_t track) const { return spans_[track]; }
    const std::vector<ValueSpan>& spans() const { return spans_; }

    float x_of(float scene_ms) const;
    // The whole scene millisecond under a column, within the fractals' part.
    float scene_ms_at(float x) const;
    // The scene time under a column as it is, unrounded and unbounded.
    float exact_scene_ms_at(float x) const;
    float y_of(std::size_t track, float value) const;
    float value_at_y(std::size_t track, float y) const;

    // The scene time of each sampled column, and each track's value there as the scene computes
    // it (FractalsKeys::values_at): the curves as drawn.
    const std::vector<float>& sample_times() const { return sample_times_; }
    const std::vector<float>& samples(std::size_t track) const { return samples_[track]; }

    // The track's curve in pixels: the samples, less those that lie within a quarter of a pixel of
    // the line through their neighbours kept (a hold or a flat stretch is one segment).
    const std::vector<PlotPoint>& line(std::size_t track) const { return lines_[track]; }
    // Every place of every key of the track within the stretch shown, in the order of the keys,
    // then of the axis.
    std::vector<KeyMark> marks(std::size_t track) const;
    // The mark nearest the point within radius pixels, if any.
    std::optional<KeyMark> mark_near(std::size_t track, float x, float y, float radius) const;
    // The time a key takes when its mark is dragged to column x: the scene time there, or for the
    // mix the cycle input h there within the mark's 6 seconds; a whole millisecond, kept strictly
    // between the key's neighbours.
    float key_time_at(const KeyMark& mark, float x) const;
    // The same for a scene time (a snapped one, say), kept as it is but for the neighbours, or
    // not held between them.
    float key_time_for(const KeyMark& mark, float scene_ms, bool within_neighbours = true) const;
    // The input of the track at a scene time: the time itself, or h for the mix.
    float track_input_at(std::size_t track, float scene_ms) const;

private:
    tavolune::FractalsKeys keys_;
    TimeView view_;
    PlotArea panel_;
    PlotArea controls_;
    std::vector<PlotArea> rows_;
    PlotArea waveform_;
    PlotArea axis_;
    std::vector<ValueSpan> spans_;
    std::vector<float> sample_times_;
    std::vector<std::vector<float>> samples_;
    std::vector<std::vector<PlotPoint>> lines_;
};

// How far a sample may lie from the drawn line, in pixels.
inline constexpr float line_tolerance = 0.25f;

// The cycle input h at a scene time, as FractalsKeys::values_at computes it.
float cycle_input_at(float scene_ms);

}  // namespace brelvik::preview
