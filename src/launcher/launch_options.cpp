// Parsing of the launcher's command line.
#include "launcher/launch_options.hpp"

namespace brelvik::launcher {

const std::string launch_usage =
    "usage: brelvik [--from-menu] [--demo-only]\n"
    "Plays the demo once: 30 seconds in one borderless fullscreen window on the primary monitor,\n"
    "then it exits. Closing the window, Ctrl+C or SIGTERM ends it early; no key does anything.\n"
    "Where the display cannot give it 16 samples per pixel, it says so in one line and plays the\n"
    "same timeline with brelvik-preview --watch instead, at the samples the display offers.\n"
    "  --from-menu  as the desktop's menu starts it: any other failure is also shown in a dialog\n"
    "  --demo-only  the demo alone: where the display lacks the samples, it names the other ways\n"
    "               to watch (brelvik-preview --watch, brelvik-capture) and ends with the demo's\n"
    "               status, for scripts\n"
    "  --version    prints the version\n";

std::string launch_version_line() { return std::string("brelvik ") + BRELVIK_VERSION + "\n"; }

// arguments is argv without the program's name; the first two come from the starting script, so
// their mistakes are a LaunchMisuse, not the viewer's error.
ParsedLaunch parse_launch(const std::vector<std::string>& arguments) {
    if (arguments.size() < 2 || (arguments[0] != "checkout" && arguments[0] != "package")) {
        return LaunchMisuse{"usage: brelvik-launch checkout|package DEMO [OPTION...]"};
    }
    LaunchOptions options;
    // Only 'checkout' and 'package' reach this line, because any other origin word was refused
    // above.
    options.origin = arguments[0] == "checkout" ? Origin::checkout : Origin::package;
    options.demo = arguments[1];
    // A first pass lets --version, --help or -h win wherever they stand and whatever else is
    // given, and whichever of them comes first decides: '--bogus --help' prints the usage.
    for (std::size_t i = 2; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--version") return LaunchVersionRequested{};
        if (argument == "--help" || argument == "-h") return LaunchHelpRequested{};
    }
    // Flags may come in any order and may repeat harmlessly; the first unknown one stops the parse
    // and is named in the error.
    for (std::size_t i = 2; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--from-menu") {
            options.from_menu = true;
        } else if (argument == "--demo-only") {
            options.demo_only = true;
        } else {
            return LaunchOptionsError{"unknown option " + argument};
        }
    }
    return options;
}

}  // namespace brelvik::launcher
