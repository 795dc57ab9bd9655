// brelvik-launch: starts the demo for the brelvik command and make run, passes its words on as they
// are, plays the watch mode in its place where the display lacks the samples, and tells the viewer
// of any other failure in a dialog where no terminal shows the demo's words.
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "diagnostics/fatal_error.hpp"
#include "launcher/demo_child.hpp"
#include "launcher/failure_dialog.hpp"
#include "launcher/launch_options.hpp"
#include "sdl/event_loop.hpp"
#include "sdl/pixel_format.hpp"
#include "sdl/sample_probe.hpp"

namespace {

using namespace brelvik::launcher;

// Asked of the display itself with the demo's own probe, not read from the demo's words: whether
// it offers fewer samples than the demo's format needs, while it can make a window at all.
bool display_lacks_the_samples() {
    // Ctrl+C during the probe and the dialog ends the launcher, as it would any program.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    try {
        const brelvik::sdl::EventLoop loop;
        const int most = brelvik::sdl::demo_pixel_format.samples;
        const int offered = brelvik::sdl::largest_offered_samples(most);
        return offered >= 0 && offered < most;
    } catch (const brelvik::FatalError&) {
        return false;  // no display to ask: the demo's own words say why
    }
}

// Replaces the launcher; where it cannot, says why (in a box too from the menu) and ends with the
// demo's status.
int start_watch_mode(const std::string& program, bool from_menu, int demo_status) {
    char* const arguments[] = {const_cast<char*>(program.c_str()), const_cast<char*>("--watch"),
                               nullptr};
    ::execvp(arguments[0], arguments);
    const std::string failure =
        "brelvik: cannot start " + program + " --watch: " + std::strerror(errno);
    std::cerr << failure << std::endl;
    if (from_menu)
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Brelvik", failure.c_str(), nullptr);
    return demo_status;
}

}  // namespace

int main(int argc, char** argv) {
    const ParsedLaunch parsed = parse_launch(std::vector<std::string>(argv + 1, argv + argc));
    if (const auto* misuse = std::get_if<LaunchMisuse>(&parsed)) {
        std::cerr << misuse->message << "\n";
        return 2;
    }
    if (std::holds_alternative<LaunchVersionRequested>(parsed)) {
        std::cout << launch_version_line();
        return EXIT_SUCCESS;
    }
    if (std::holds_alternative<LaunchHelpRequested>(parsed)) {
        std::cout << launch_usage;
        return EXIT_SUCCESS;
    }
    if (const auto* error = std::get_if<LaunchOptionsError>(&parsed)) {
        std::cerr << "brelvik: " << error->message << " (--help lists the options)\n";
        return 2;
    }
    const LaunchOptions& options = std::get<LaunchOptions>(parsed);
    const DemoEnd end = run_demo(options.demo);
    if (end.status == 0) return 0;

    FailureFacts facts;
    facts.from_menu = options.from_menu;
    facts.status = end.status;
    facts.report = end.report;
    facts.origin = options.origin;
    facts.demo_only = options.demo_only;
    // A demo ended by a signal was asked to end; one that could not be started said why.
    facts.fewer_samples = end.status < 128 && end.status != 127 && display_lacks_the_samples();
    const std::string watch = watch_program(options.origin, options.demo);
    if (plays_the_watch_instead(facts)) {
        std::cerr << watch_instead_line << std::flush;
        return start_watch_mode(watch, options.from_menu, end.status);
    }
    if (facts.fewer_samples) std::cerr << fewer_samples_advice(options.origin) << std::flush;
    if (const auto dialog = failure_dialog(facts)) {
        if (ask_in_dialog(*dialog)) return start_watch_mode(watch, options.from_menu, end.status);
    }
    return end.status;
}
