// The preview program's command line.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace brelvik::preview {

struct PreviewOptions {
    int width = 1280;  // the window's client area
    int height = 720;
    std::optional<double> at_ms;  // start paused here; without it, play from 0
};

struct PreviewOptionsError {
    std::string message;
};

struct PreviewHelpRequested {};

using ParsedPreviewOptions =
    std::variant<PreviewOptions, PreviewOptionsError, PreviewHelpRequested>;

ParsedPreviewOptions parse_preview_options(const std::vector<std::string>& arguments);

extern const std::string preview_usage;

}  // namespace brelvik::preview
