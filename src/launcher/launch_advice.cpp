// The ways to watch the demo that need no 16 samples, in a checkout and in the package.
#include "launcher/launch_advice.hpp"

namespace brelvik::launcher {

// A checkout is told of its make targets; the package is told of the installed brelvik-preview and
// brelvik-capture commands.
std::string fewer_samples_advice(Origin origin) {
    const std::string opening =
        "This display cannot show the demo live with 16 samples, but it can be watched here all "
        "the "
        "same:\n";
    if (origin == Origin::checkout) {
        return opening +
               "    make watch      # the same picture live, fullscreen, at the sample count the "
               "display offers\n"
               "    make web        # in a browser, on http://127.0.0.1:8000/ (WebGL 2)\n"
               "    make video      # ./build/brelvik-capture --fps 60 --size 1920x1080 --out "
               "brelvik.mp4\n";
    }
    return opening +
           "    brelvik-preview --watch    # the same picture live, fullscreen, at the sample "
           "count "
           "the display offers\n"
           "    brelvik-capture --fps 60 --size 1920x1080 --out brelvik.mp4    # a video to play "
           "with any player (needs ffmpeg)\n";
}

// This is printed to standard error before the watch mode replaces the launcher.
const std::string watch_instead_line =
    "This display can't show the demo at full quality (it offers fewer than 16 samples per "
    "pixel), so brelvik-preview --watch plays it instead.\n";

// The package's bare name lets execvp search the PATH; a checkout's name holds a slash, so it runs
// from the demo's directory: 'build/brelvik' gives 'build/brelvik-preview', and 'brelvik' gives
// './brelvik-preview'.
std::string watch_program(Origin origin, const std::string& demo) {
    if (origin == Origin::package) return "brelvik-preview";
    const std::size_t slash = demo.rfind('/');
    return (slash == std::string::npos ? std::string(".") : demo.substr(0, slash)) +
           "/brelvik-preview";
}

}  // namespace brelvik::launcher
