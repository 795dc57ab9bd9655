// The keys overlay's layout and samples: plain arithmetic on the window's pixels.
#include "preview/keys_plot.hpp"

#include <algorithm>
#include <cmath>

namespace brelvik::preview {

namespace {

// In pixels, for ImGui's default 13-pixel font.
constexpr float margin = 8.0f;
constexpr float controls_height = 28.0f;
constexpr float axis_height = 22.0f;
constexpr float label_width = 150.0f;
constexpr float shortest_row = 34.0f;
constexpr float tallest_row = 96.0f;
// Of the window's height, at most this share goes to the rows and the strips around them.
constexpr float panel_share = 0.6f;
// Between a row's edges and its extreme values, so that a key at either end is seen whole.
constexpr float row_inset = 5.0f;
constexpr float cycle_ms = 6000.0f;
constexpr float waveform_strip = 36.0f;

ValueSpan fitted_span(const tavolune::KeyTrack& track, const std::vector<float>& samples) {
    float low = samples.empty() ? track.keys.front().value : samples.front();
    float high = low;
    for (const float value : samples) {
        low = std::min(low, value);
        high = std::max(high, value);
    }
    for (const tavolune::Key& key : track.keys) {
        low = std::min(low, key.value);
        high = std::max(high, key.value);
    }
    if (high - low < 1e-6f) return {low - 0.5f, high + 0.5f};
    const float pad = (high - low) * 0.1f;
    return {low - pad, high + pad};
}

float distance_to_segment(const PlotPoint& p, const PlotPoint& a, const PlotPoint& b) {
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    const float length = dx * dx + dy * dy;
    const float along = length > 0.0f
                            ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length, 0.0f, 1.0f)
                            : 0.0f;
    return std::hypot(p.x - (a.x + along * dx), p.y - (a.y + along * dy));
}

// Douglas and Peucker's simplification: a software rasteriser pays for every small triangle of a
// line, and most columns of a curve of keys lie on a straight stretch.
void keep_far_points(const std::vector<PlotPoint>& points, std::size_t first, std::size_t last,
                     std::vector<bool>& kept) {
    if (last <= first + 1) return;
    float farthest = 0.0f;
    std::size_t at = first;
    for (std::size_t i = first + 1; i < last; ++i) {
        const float distance = distance_to_segment(points[i], points[first], points[last]);
        if (distance > farthest) {
            farthest = distance;
            at = i;
        }
    }
    if (farthest <= line_tolerance) return;
    kept[at] = true;
    keep_far_points(points, first, at, kept);
    keep_far_points(points, at, last, kept);
}

std::vector<PlotPoint> simplified(const std::vector<PlotPoint>& points) {
    if (points.size() < 3) return points;
    std::vector<bool> kept(points.size(), false);
    kept.front() = kept.back() = true;
    keep_far_points(points, 0, points.size() - 1, kept);
    std::vector<PlotPoint> line;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (kept[i]) line.push_back(points[i]);
    }
    return line;
}

}  // namespace

float cycle_input_at(float scene_ms) {
    return std::fabs(std::fmod(scene_ms, cycle_ms) - 3000.0f) - 500.0f;
}

KeysPlot::KeysPlot(float window_width, float window_height, const tavolune::FractalsKeys& keys,
                   const std::optional<std::vector<ValueSpan>>& spans, const TimeView& view,
                   bool with_waveform)
    : keys_(keys), view_(view) {
    const std::size_t tracks = keys_.tracks.size();
    const float waveform_height = with_waveform ? waveform_strip : 0.0f;
    const float available =
        window_height * panel_share - controls_height - axis_height - waveform_height - 2 * margin;
    const float row_height =
        std::floor(std::clamp(available / static_cast<float>(std::max<std::size_t>(1, tracks)),
                              shortest_row, tallest_row));
    const float height = 2 * margin + controls_height + row_height * static_cast<float>(tracks) +
                         waveform_height + axis_height;
    panel_ = {0.0f, std::max(0.0f, window_height - height), std::max(1.0f, window_width), height};
    controls_ = {margin, panel_.y + margin, panel_.width - 2 * margin, controls_height};
    const float plot_x = margin + label_width;
    const float plot_width = std::max(1.0f, panel_.width - plot_x - margin);
    rows_.resize(tracks);
    for (std::size_t t = 0; t < tracks; ++t) {
        rows_[t] = {plot_x, controls_.y + controls_height + row_height * static_cast<float>(t),
                    plot_width, row_height};
    }
    const float below_rows =
        controls_.y + controls_height + row_height * static_cast<float>(tracks);
    waveform_ = {plot_x, below_rows, plot_width, waveform_height};
    axis_ = {plot_x, below_rows + waveform_height, plot_width, axis_height};

    const auto columns = static_cast<std::size_t>(std::max(2.0f, std::floor(plot_width)));
    sample_times_.resize(columns);
    samples_.assign(tracks, std::vector<float>(columns));
    for (std::size_t i = 0; i < columns; ++i) {
        sample_times_[i] = view_.from_ms + view_.span_ms() * static_cast<float>(i) /
                                               static_cast<float>(columns - 1);
    }
    // As the scene evaluates each track: on the scene time, or on h for the cycle. The times
    // only grow, so a track on them is walked once rather than searched at every column.
    for (std::size_t t = 0; t < tracks; ++t) {
        const tavolune::KeyTrack& track = keys_.tracks[t];
        const std::vector<tavolune::Key>& list = track.keys;
        if (track.input == tavolune::TrackInput::cycle || list.empty()) {
            for (std::size_t i = 0; i < columns; ++i) {
                const float ms = sample_times_[i];
                samples_[t][i] = track.value_at(
                    track.input == tavolune::TrackInput::cycle ? cycle_input_at(ms) : ms);
            }
            continue;
        }
        std::size_t next = 0;  // the first key after the time, as KeyTrack::value_at finds it
        for (std::size_t i = 0; i < columns; ++i) {
            const float ms = sample_times_[i];
            while (next < list.size() && !(ms < list[next].time)) ++next;
            samples_[t][i] = next == 0 ? list.front().value
                             : next == list.size()
                                 ? list.back().value
                                 : tavolune::curve_value(list[next - 1], list[next], ms);
        }
    }
    std::vector<PlotPoint> points(columns);
    spans_.resize(tracks);
    lines_.resize(tracks);
    for (std::size_t t = 0; t < tracks; ++t) {
        spans_[t] =
            spans && t < spans->size() ? (*spans)[t] : fitted_span(keys_.tracks[t], samples_[t]);
        for (std::size_t i = 0; i < columns; ++i)
            points[i] = {x_of(sample_times_[i]), y_of(t, samples_[t][i])};
        lines_[t] = simplified(points);
    }
}

PlotArea KeysPlot::label(std::size_t track) const {
    return {margin, rows_[track].y, label_width - margin, rows_[track].height};
}

float KeysPlot::x_of(float scene_ms) const {
    return axis_.x + (scene_ms - view_.from_ms) / view_.span_ms() * axis_.width;
}

float KeysPlot::exact_scene_ms_at(float x) const {
    return view_.from_ms + (x - axis_.x) / axis_.width * view_.span_ms();
}

float KeysPlot::scene_ms_at(float x) const {
    return std::clamp(std::round(exact_scene_ms_at(x)), 0.0f, view_.part_ms - 1.0f);
}

float KeysPlot::y_of(std::size_t track, float value) const {
    const PlotArea& area = rows_[track];
    const ValueSpan& span = spans_[track];
    const float share = (value - span.low) / (span.high - span.low);
    return area.y + row_inset + (1.0f - share) * (area.height - 2 * row_inset);
}

float KeysPlot::value_at_y(std::size_t track, float y) const {
    const PlotArea& area = rows_[track];
    const ValueSpan& span = spans_[track];
    const float share = 1.0f - (y - area.y - row_inset) / (area.height - 2 * row_inset);
    // Three decimals: what a maker would type, and what the keys file shows.
    return std::round((span.low + share * (span.high - span.low)) * 1000.0f) / 1000.0f;
}

float KeysPlot::track_input_at(std::size_t track, float scene_ms) const {
    return keys_.tracks[track].input == tavolune::TrackInput::cycle ? cycle_input_at(scene_ms)
                                                                    : scene_ms;
}

std::vector<KeyMark> KeysPlot::marks(std::size_t track) const {
    std::vector<KeyMark> marks;
    const tavolune::KeyTrack& keys = keys_.tracks[track];
    // A key just beyond either end is still taken whole.
    const float beyond = 8.0f * view_.span_ms() / axis_.width;
    const float from = std::max(0.0f, view_.from_ms - beyond);
    const float to = std::min(view_.part_ms, view_.to_ms + beyond);
    const auto add = [&](std::size_t index, float ms, float cycle_start) {
        if (ms < from || ms > to) return;
        if (!marks.empty() && marks.back().index == index && marks.back().scene_ms == ms) return;
        const float value = keys.keys[index].value;
        marks.push_back({track, index, ms, x_of(ms), y_of(track, value), cycle_start});
    };
    for (std::size_t i = 0; i < keys.keys.size(); ++i) {
        const float time = keys.keys[i].time;
        if (keys.input == tavolune::TrackInput::time) {
            add(i, time, 0.0f);
            continue;
        }
        // h = |u - 3000| - 500 for u the time within a cycle: h meets the key at u = 2500 - time
        // on the way down and u = 3500 + time on the way up, for a time from -500 to 2500.
        if (time < -500.0f || time > 2500.0f) continue;
        for (float start = std::floor(from / cycle_ms) * cycle_ms; start <= to; start += cycle_ms) {
            add(i, start + 2500.0f - time, start);
            add(i, start + 3500.0f + time, start);
        }
    }
    return marks;
}

std::optional<KeyMark> KeysPlot::mark_near(std::size_t track, float x, float y,
                                           float radius) const {
    std::optional<KeyMark> nearest;
    float best = radius * radius;
    for (const KeyMark& mark : marks(track)) {
        const float distance = (mark.x - x) * (mark.x - x) + (mark.y - y) * (mark.y - y);
        if (distance <= best) {
            best = distance;
            nearest = mark;
        }
    }
    return nearest;
}

float KeysPlot::key_time_at(const KeyMark& mark, float x) const {
    return key_time_for(mark, std::round(exact_scene_ms_at(x)));
}

float KeysPlot::key_time_for(const KeyMark& mark, float scene_ms, bool within_neighbours) const {
    const std::vector<tavolune::Key>& keys = keys_.tracks[mark.track].keys;
    // On the axis: a key dragged off it would no longer be drawn.
    float time = std::clamp(scene_ms, 0.0f, view_.part_ms);
    if (keys_.tracks[mark.track].input == tavolune::TrackInput::cycle) {
        const float within = std::clamp(scene_ms - mark.cycle_start_ms, 0.0f, cycle_ms);
        time = std::fabs(within - 3000.0f) - 500.0f;
    }
    if (!within_neighbours) return time;
    const float lowest = mark.index > 0 ? std::floor(keys[mark.index - 1].time) + 1.0f : -1e30f;
    const float highest =
        mark.index + 1 < keys.size() ? std::ceil(keys[mark.index + 1].time) - 1.0f : 1e30f;
    // Neighbours a millisecond apart leave no whole millisecond between them.
    if (lowest > highest) return keys[mark.index].time;
    return std::clamp(time, lowest, highest);
}

}  // namespace brelvik::preview
