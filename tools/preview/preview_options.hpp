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
    std::string stills = ".";     // where S writes stills
    bool fullscreen = false;
    bool watch = false;      // a viewer's run: fullscreen, 0 to 30 s once, then exit
    bool full_size = false;  // every frame drawn at 1920 x 1080, however slow
    // The project folder to read the shaders from, as if started there; without it, the working
    // directory's (or the installed ones).
    std::optional<std::string> shaders;
    // A new project folder to copy the shaders and keys into, instead of playing.
    std::optional<std::string> init;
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
