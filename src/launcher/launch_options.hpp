// The launcher's command line: where the demo was started from and the viewer's own options.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "launcher/launch_advice.hpp"

namespace brelvik::launcher {

struct LaunchOptions {
    Origin origin = Origin::checkout;
    std::string demo;        // the demo's program
    bool from_menu = false;  // no terminal shows standard error: a failure is also a dialog
    bool demo_only = false;  // a display without the samples is a failure, not the watch mode
};
struct LaunchHelpRequested {};
struct LaunchVersionRequested {};
// The viewer's mistake, said as the tools say theirs.
struct LaunchOptionsError {
    std::string message;
};
// The launcher's own arguments are wrong: the scripts that start it are.
struct LaunchMisuse {
    std::string message;
};
using ParsedLaunch = std::variant<LaunchOptions, LaunchHelpRequested, LaunchVersionRequested,
                                  LaunchOptionsError, LaunchMisuse>;

// brelvik-launch checkout|package DEMO [--from-menu | --demo-only | --help | --version]: the last
// ones are what the viewer gave the brelvik command.
ParsedLaunch parse_launch(const std::vector<std::string>& arguments);

// What brelvik --help prints.
extern const std::string launch_usage;

// "brelvik 1.0.0" and a line end, as the tools print theirs.
std::string launch_version_line();

}  // namespace brelvik::launcher
