// Parsing of the preview's options.
#include "preview/preview_options.hpp"

#include <cmath>
#include <set>

#include "command_line/option_values.hpp"
#include "playback/request_time.hpp"
#include "timeline.hpp"

namespace brelvik::preview {

const std::string preview_usage =
    "usage: brelvik-preview [--size WxH] [--at MS] [--stills DIR] [--fullscreen] [--full-size]\n"
    "       brelvik-preview --watch [--full-size]\n"
    "Plays the demo's timeline in a window and rebuilds a scene as soon as its shader is saved.\n"
    "Run it where the demo runs: it reads the shaders below ./src/tavolune/shaders (where there\n"
    "are none, the installed ones).\n"
    "  --size WxH   the window's drawing area (default 1280x720); the picture keeps its shape\n"
    "  --at MS      start paused at MS milliseconds (0 to " +
    std::to_string(std::lround(demo_last_ms)) +
    ") instead of playing from 0\n"
    "  --stills DIR  where S writes stills (default: the working directory)\n"
    "  --fullscreen start in borderless fullscreen (F or F11 toggles it)\n"
    "  --watch      for viewers: fullscreen, plays the demo once at the display's pace, exits;\n"
    "               Escape or Q ends it early\n"
    "  --full-size  draws every frame at 1920x1080 whatever it costs; without it, a slow machine\n"
    "               plays with fewer pixels, scaled up, to keep the frame rate (stills are\n"
    "               always whole)\n"
    "  --version    prints the version\n"
    "Keys: Space play/pause, Left/Right 1 s (with Shift one frame at 60 Hz), Home start,\n"
    "      1 balls, 2 fractals, Up/Down speed x2 / /2 (0.25 to 4), S still, [ ] loop start/end,\n"
    "      \\ no loop, F fullscreen, Escape or Q quit; drag across the picture to scrub, the\n"
    "      wheel steps frames.\n";

ParsedPreviewOptions parse_preview_options(const std::vector<std::string>& arguments) {
    PreviewOptions options;
    std::set<std::string> seen;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--help" || argument == "-h") return PreviewHelpRequested{};
        const bool is_flag =
            argument == "--fullscreen" || argument == "--watch" || argument == "--full-size";
        if (!is_flag && argument != "--size" && argument != "--at" && argument != "--stills") {
            return PreviewOptionsError{"unknown option " + argument};
        }
        if (!seen.insert(argument).second) {
            return PreviewOptionsError{argument + " is given twice; give it once"};
        }
        if (is_flag) {
            (argument == "--watch"       ? options.watch
             : argument == "--full-size" ? options.full_size
                                         : options.fullscreen) = true;
            continue;
        }
        if (i + 1 >= arguments.size()) return PreviewOptionsError{argument + " needs a value"};
        const std::string& value = arguments[++i];
        if (argument == "--stills") {
            if (value.empty()) return PreviewOptionsError{"--stills needs a folder"};
            options.stills = value;
        } else if (argument == "--size") {
            const auto size = command_line::parse_picture_size(value);
            if (!size) return PreviewOptionsError{command_line::picture_size_refusal(value)};
            options.width = size->width;
            options.height = size->height;
        } else {
            // Read as the capture reads it; the preview plays the demo alone, so its end bounds it.
            const auto at = read_request_ms(value);
            if (!at || *at >= static_cast<double>(demo_end_ms)) {
                return PreviewOptionsError{"--at wants a time from 0 to " +
                                           std::to_string(std::lround(demo_last_ms)) +
                                           " ms, not \"" + value + "\""};
            }
            options.at_ms = *at;
        }
    }
    // A fullscreen window has the screen's size, and the watch starts at 0.
    if (options.watch &&
        (seen.count("--at") != 0 || seen.count("--fullscreen") != 0 || seen.count("--size") != 0)) {
        return PreviewOptionsError{
            "--watch plays the whole demo fullscreen: it takes no --at, --fullscreen or --size"};
    }
    return options;
}

}  // namespace brelvik::preview
