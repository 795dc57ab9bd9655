// Parsing of the launcher's command line.
#include "launcher/launch_options.hpp"

namespace brelvik::launcher {

const std::string launch_usage =
    "usage: brelvik [--from-menu]\n"
    "Plays the demo once: 30 seconds in one borderless fullscreen window on the primary monitor,\n"
    "then it exits. Closing the window, Ctrl+C or SIGTERM ends it early; no key does anything.\n"
    "Where the display cannot give it 16 samples per pixel, it says so and names the ways to\n"
    "watch it all the same (brelvik-preview --watch, brelvik-capture).\n"
    "  --from-menu  as the desktop's menu starts it: a failure is also shown in a dialog, which\n"
    "               offers brelvik-preview --watch where the display lacks the samples\n"
    "  --version    prints the version\n";

std::string launch_version_line() { return std::string("brelvik ") + BRELVIK_VERSION + "\n"; }

ParsedLaunch parse_launch(const std::vector<std::string>& arguments) {
    if (arguments.size() < 2 || (arguments[0] != "checkout" && arguments[0] != "package")) {
        return LaunchMisuse{"usage: brelvik-launch checkout|package DEMO [OPTION...]"};
    }
    LaunchOptions options;
    options.origin = arguments[0] == "checkout" ? Origin::checkout : Origin::package;
    options.demo = arguments[1];
    for (std::size_t i = 2; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--version") return LaunchVersionRequested{};
        if (argument == "--help" || argument == "-h") return LaunchHelpRequested{};
    }
    for (std::size_t i = 2; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument != "--from-menu") return LaunchOptionsError{"unknown option " + argument};
        options.from_menu = true;
    }
    return options;
}

}  // namespace brelvik::launcher
