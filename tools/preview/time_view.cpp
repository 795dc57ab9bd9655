// The time axis's zoom and scroll: plain arithmetic on scene milliseconds.
#include "preview/time_view.hpp"

#include <algorithm>
#include <cmath>

namespace brelvik::preview {

TimeView TimeView::zoomed(float factor, float around_ms) const {
    if (!(factor > 0.0f) || !std::isfinite(factor)) return *this;
    const float span = std::clamp(span_ms() / factor, shortest_view_ms, part_ms);
    // A pointer beside the axis zooms around the axis's nearer end.
    const float around = std::clamp(around_ms, from_ms, to_ms);
    const float share = span_ms() > 0.0f ? (around - from_ms) / span_ms() : 0.5f;
    const float from = std::clamp(around - share * span, 0.0f, part_ms - span);
    return {from, from + span, part_start_ms, part_ms};
}

TimeView TimeView::scrolled(float by_ms) const {
    if (!std::isfinite(by_ms)) return *this;
    const float span = span_ms();
    const float from = std::clamp(from_ms + by_ms, 0.0f, part_ms - span);
    return {from, from + span, part_start_ms, part_ms};
}

}  // namespace brelvik::preview
