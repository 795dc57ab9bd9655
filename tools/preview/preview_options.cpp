// Parsing of the preview's options.
#include "preview/preview_options.hpp"

#include <cmath>
#include <set>

#include "command_line/option_values.hpp"
#include "playback/request_time.hpp"
#include "preview/key_list.hpp"
#include "timeline.hpp"

namespace brelvik::preview {

// Built once at start-up, with the timeline's last millisecond rounded into the --at line and the
// key list appended from key_list_text.
const std::string preview_usage =
    "usage: brelvik-preview [--size WxH] [--at MS] [--stills DIR] [--fullscreen] [--full-size]\n"
    "                       [--shaders DIR]\n"
    "       brelvik-preview --watch [--full-size] [--shaders DIR]\n"
    "       brelvik-preview --init DIR\n"
    "Plays the demo's timeline in a window and rebuilds a scene as soon as its shader is saved.\n"
    "Run it where the demo runs: it reads the shaders below ./src/tavolune/shaders (where there\n"
    "are none, the installed ones).\n"
    "Music beside the shaders (the one file named music.ogg, music.flac or music.wav) plays with\n"
    "the timeline from its 0 ms: paused, scrubbed and stepped frame by frame it is silent, and a\n"
    "faster or slower speed plays it higher or lower, as a tape does. The demo stays silent.\n"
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
    "  --shaders DIR  reads the shaders of the project in DIR (DIR/src/tavolune/shaders), as if\n"
    "               started there\n"
    "  --init DIR   starts a project of one's own: copies the shaders, both scenes' keys and any\n"
    "               music it would read into DIR/src/tavolune/shaders, writing over nothing, and\n"
    "               says how to start there\n"
    "  --version    prints the version\n"
    "Keys (F1 or ? shows them in the window):\n" +
    key_list_text(2);

ParsedPreviewOptions parse_preview_options(const std::vector<std::string>& arguments) {
    PreviewOptions options;
    std::set<std::string> seen;
    // Options are read in order and the first refusal is returned, so --bogus --help is an error
    // while --help --bogus asks for help.
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--help" || argument == "-h") return PreviewHelpRequested{};
        // These three take no value and only ever set their field to true.
        const bool is_flag =
            argument == "--fullscreen" || argument == "--watch" || argument == "--full-size";
        // Any word that is neither a flag nor one of the five options with a value is refused, a
        // bare argument too.
        if (!is_flag && argument != "--size" && argument != "--at" && argument != "--stills" &&
            argument != "--shaders" && argument != "--init") {
            return PreviewOptionsError{"unknown option " + argument};
        }
        // Every option, flag or not, may come once: --at 5 --at 6 is refused.
        if (!seen.insert(argument).second) {
            return PreviewOptionsError{argument + " is given twice; give it once"};
        }
        if (is_flag) {
            (argument == "--watch"       ? options.watch
             : argument == "--full-size" ? options.full_size
                                         : options.fullscreen) = true;
            continue;
        }
        // A valued option as the last argument has nothing to take; otherwise the next word is
        // taken whatever it is, so --stills --watch names a folder called --watch.
        if (i + 1 >= arguments.size()) return PreviewOptionsError{argument + " needs a value"};
        const std::string& value = arguments[++i];
        if (argument == "--stills") {
            if (value.empty()) return PreviewOptionsError{"--stills needs a folder"};
            options.stills = value;
        } else if (argument == "--shaders" || argument == "--init") {
            if (value.empty()) return PreviewOptionsError{argument + " needs a folder"};
            (argument == "--shaders" ? options.shaders : options.init) = value;
        } else if (argument == "--size") {
            const auto size = command_line::parse_picture_size(value);
            if (!size) return PreviewOptionsError{command_line::picture_size_refusal(value)};
            options.width = size->width;
            options.height = size->height;
        } else {
            // Read as the capture reads it; the preview plays the demo alone, so its end bounds it.
            const auto at = read_request_ms(value);
            // The value must read as a time and lie before demo_end_ms; the message quotes
            // demo_last_ms rounded, as the usage does.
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
        // Checked after the walk, so the order of the options does not matter; --full-size and
        // --shaders still go with --watch.
        return PreviewOptionsError{
            "--watch plays the whole demo fullscreen: it takes no --at, --fullscreen or --size"};
    }
    // A new project is all that --init does.
    if (options.init && seen.size() > 1) {
        // seen already holds --init, so any second option refuses, as --init x --shaders y does.
        return PreviewOptionsError{
            "--init makes a project and plays nothing: it takes no other option"};
    }
    // Options not given keep the defaults of PreviewOptions.
    return options;
}

}  // namespace brelvik::preview
