// The axis's ticks and the grid's snapping, from the view and the beat grid alone.
#include "preview/time_axis.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace brelvik::preview {

namespace {

// The least room between labels, and between the grid's lines, in pixels.
constexpr float label_room = 60.0f;
constexpr float line_room = 6.0f;

std::string seconds_label(double demo_ms, double step_ms) {
    // The label gets 2 decimals for steps under 100 ms, 1 under 1000 ms, else 0. For example,
    // 12500 ms at a 500 ms step reads "12.5".
    const int decimals = step_ms < 100.0 ? 2 : step_ms < 1000.0 ? 1 : 0;
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, demo_ms / 1000.0);
    return text;
}

// The step is the smallest one whose labels are label_room pixels apart, else 10000. At 20 ms a
// pixel, 1000 ms gives 50 px and 2000 ms gives 100 px, so labels fall every 2 s with ticks every 1
// s.
std::vector<AxisTick> second_ticks(const TimeView& view, double ms_per_px) {
    constexpr std::array<double, 10> steps = {10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000};
    double step = steps.back();
    for (const double candidate : steps) {
        if (candidate / ms_per_px >= label_room) {
            step = candidate;
            break;
        }
    }
    // A tick between labels, unlabelled.
    const double minor = step / 2.0;
    // Ticks are placed on whole demo seconds, then shifted back into scene time.
    const double from = view.from_ms + static_cast<double>(view.part_start_ms);
    const double to = view.to_ms + static_cast<double>(view.part_start_ms);
    std::vector<AxisTick> ticks;
    // n counts minor steps. Since step is twice minor, the even n are the labelled ones.
    for (auto n = static_cast<long long>(std::ceil(from / minor));
         static_cast<double>(n) * minor <= to; ++n) {
        const double demo_ms = static_cast<double>(n) * minor;
        ticks.push_back({static_cast<float>(demo_ms - view.part_start_ms),
                         n % 2 == 0 ? seconds_label(demo_ms, step) : std::string(), false});
    }
    return ticks;
}

std::vector<AxisTick> beat_ticks(const TimeView& view, double ms_per_px,
                                 const keys_file::BeatGrid& beat) {
    const double beat_px = beat.beat_ms() / ms_per_px;
    // A beats_per_bar below 1 is taken as 1.
    const long long per_bar = std::max(1, beat.beats_per_bar);
    // Lines every beat where they have room, else every bar or a run of bars.
    long long line_stride = 1;
    // Lines go every bar or every doubled run of bars. At 2 px a beat and 4 beats a bar, one bar
    // is 8 px, which is at least 6. At 1 px a beat, 4 px is doubled to 8 beats.
    if (beat_px < line_room) {
        line_stride = per_bar;
        while (static_cast<double>(line_stride) * beat_px < line_room) line_stride *= 2;
    }
    // The candidates are 1 beat, 2 beats or a bar, never finer than the lines, then doubled. At 10
    // px a beat and 4 beats a bar: 10, 20 and 40 px are too close, and 8 beats gives 80 px. The
    // label stride stays a multiple of the line stride, so labels land on drawn lines.
    long long label_stride = line_stride;
    const std::array<long long, 3> within_bar = {1, 2, per_bar};
    for (const long long candidate : within_bar) {
        label_stride = std::max(candidate, line_stride);
        if (static_cast<double>(label_stride) * beat_px >= label_room) break;
    }
    while (static_cast<double>(label_stride) * beat_px < label_room) label_stride *= 2;
    const double from = beat.beat_at(view.from_ms + static_cast<double>(view.part_start_ms));
    const double to = beat.beat_at(view.to_ms + static_cast<double>(view.part_start_ms));
    std::vector<AxisTick> ticks;
    // The first line is the lowest multiple of line_stride at or after the view's start in beats.
    const auto first = static_cast<long long>(std::ceil(from / static_cast<double>(line_stride)));
    for (long long n = first; static_cast<double>(n * line_stride) <= to; ++n) {
        const long long number = n * line_stride;
        const auto scene_ms =
            static_cast<float>(beat.ms_of_beat(static_cast<double>(number)) - view.part_start_ms);
        // Bars are counted from the grid's beat 0.
        ticks.push_back({scene_ms, number % label_stride == 0 ? std::to_string(number) : "",
                         number % per_bar == 0});
    }
    return ticks;
}

}  // namespace

std::vector<AxisTick> axis_ticks(const TimeView& view, float width_px,
                                 const std::optional<keys_file::BeatGrid>& beat) {
    // The negated tests also reject NaN. An empty or zero-wide view gives no ticks.
    if (!(width_px >= 1.0f) || !(view.span_ms() > 0.0f)) return {};
    const double ms_per_px = static_cast<double>(view.span_ms()) / static_cast<double>(width_px);
    // Without a positive, finite bpm, the axis falls back to seconds.
    if (beat && beat->bpm > 0.0f && std::isfinite(beat->bpm))
        return beat_ticks(view, ms_per_px, *beat);
    return second_ticks(view, ms_per_px);
}

float snapped_scene_ms(float scene_ms, const keys_file::BeatGrid& beat, int division,
                       float part_start_ms) {
    // With no positive bpm or a division below 1, the time is returned unchanged.
    if (!(beat.bpm > 0.0f) || division < 1) return scene_ms;
    return static_cast<float>(
        beat.snapped(static_cast<double>(scene_ms) + static_cast<double>(part_start_ms), division) -
        static_cast<double>(part_start_ms));
}

double axis_units_of(float scene_ms, const std::optional<keys_file::BeatGrid>& beat,
                     float part_start_ms) {
    // For example, scene time 1500 with a part start of 60000 is 61.5 demo seconds when there is
    // no grid. scene_ms_of_axis_units reverses this with the same test.
    const double demo_ms = static_cast<double>(scene_ms) + static_cast<double>(part_start_ms);
    if (beat && beat->bpm > 0.0f) return beat->beat_at(demo_ms);
    return demo_ms / 1000.0;
}

float scene_ms_of_axis_units(double units, const std::optional<keys_file::BeatGrid>& beat,
                             float part_start_ms) {
    const double demo_ms = beat && beat->bpm > 0.0f ? beat->ms_of_beat(units) : units * 1000.0;
    return static_cast<float>(demo_ms - static_cast<double>(part_start_ms));
}

}  // namespace brelvik::preview
