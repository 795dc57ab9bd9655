// What the window's panels show of the session: the files that do not build, the key list and the
// frame figures, none of which is ever in the picture.
#pragma once

#include <optional>
#include <span>

#include "drawing_size.hpp"
#include "preview/error_panel_text.hpp"
#include "preview/frame_meter.hpp"
#include "preview/frame_times.hpp"
#include "preview/take_progress.hpp"

namespace brelvik::preview {

struct PanelsView {
    std::span<const ErrorPanelText> errors;  // one a failing file, fractals first
    bool help = false;                       // F1 or ?
    bool figures = false;                    // H
    std::optional<FrameRate> rate;
    DrawingSize drawn = full_drawing_size;
    const FrameTimes* frame_times = nullptr;
    double display_interval_ms = 1000.0 / 60.0;
    std::optional<TakeProgress> take;  // while R's take is under way

    bool any() const { return !errors.empty() || help || figures || take; }
};

}  // namespace brelvik::preview
