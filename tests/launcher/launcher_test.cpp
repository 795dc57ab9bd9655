// The launcher's command line and its failure dialog's decision and words.
#include <gtest/gtest.h>

#include "launcher/failure_dialog.hpp"
#include "launcher/launch_advice.hpp"
#include "launcher/launch_options.hpp"

namespace brelvik::launcher {
namespace {

// The first argument is the origin ("package" or "checkout") and the second is the demo's path.
// The launcher's flags follow these two.
TEST(LaunchOptions, TheViewersOptionsAfterTheLaunchersOwn) {
    // std::get throws when the result is not LaunchOptions, and that fails the test.
    const auto options = [](std::vector<std::string> arguments) {
        return std::get<LaunchOptions>(parse_launch(arguments));
    };
    const LaunchOptions plain = options({"package", "/usr/lib/brelvik/brelvik"});
    EXPECT_EQ(plain.origin, Origin::package);
    EXPECT_EQ(plain.demo, "/usr/lib/brelvik/brelvik");
    EXPECT_FALSE(plain.from_menu);
    EXPECT_FALSE(plain.demo_only);
    EXPECT_TRUE(options({"checkout", "./build/brelvik", "--from-menu"}).from_menu);
    const LaunchOptions both = options({"package", "d", "--demo-only", "--from-menu"});
    EXPECT_TRUE(both.demo_only);
    EXPECT_TRUE(both.from_menu);
    EXPECT_EQ(options({"checkout", "./build/brelvik"}).origin, Origin::checkout);

    // --version is answered even after --from-menu, or after an option that would otherwise be
    // refused.
    for (const auto& asked : {std::vector<std::string>{"package", "d", "--version"},
                              {"package", "d", "--from-menu", "--version"},
                              {"package", "d", "--bogus", "--version"}}) {
        EXPECT_TRUE(std::holds_alternative<LaunchVersionRequested>(parse_launch(asked)));
    }
    // -h counts as --help, and a flag after it does not change that.
    for (const auto& asked : {std::vector<std::string>{"package", "d", "--help"},
                              {"package", "d", "-h", "--from-menu"}}) {
        EXPECT_TRUE(std::holds_alternative<LaunchHelpRequested>(parse_launch(asked)));
    }
    // An unknown option, with no --version or --help beside it, is refused under its own name.
    const auto refused = parse_launch({"package", "d", "--from-menu", "--fullscreen"});
    ASSERT_TRUE(std::holds_alternative<LaunchOptionsError>(refused));
    EXPECT_EQ(std::get<LaunchOptionsError>(refused).message, "unknown option --fullscreen");
    // No arguments, an origin alone, or an origin other than package or checkout is misuse and not
    // an option error.
    for (const auto& misused : {std::vector<std::string>{}, {"package"}, {"elsewhere", "d"}}) {
        EXPECT_TRUE(std::holds_alternative<LaunchMisuse>(parse_launch(misused)));
    }
    EXPECT_EQ(launch_version_line(), std::string("brelvik ") + BRELVIK_TEST_VERSION + "\n");
}

// A report like the one the demo gives when the display lacks 16 samples, ending in one newline.
const std::string samples_report =
    "brelvik: fatal error: cannot create the window: the display offers no pixel format with 16 "
    "samples per pixel (at most 4) (Couldn't find matching GLX visual)\n";

// A dialog needs both a launch from the menu and a status other than 0. Each call here lacks one
// of the two.
TEST(FailureDialog, OnlyForAFailureThatNoTerminalShows) {
    FailureFacts facts;
    facts.status = 1;
    facts.report = samples_report;
    facts.fewer_samples = true;
    facts.origin = Origin::package;
    facts.demo_only = true;
    EXPECT_EQ(failure_dialog(facts), std::nullopt) << "from a terminal";
    facts.from_menu = true;
    facts.status = 0;
    EXPECT_EQ(failure_dialog(facts), std::nullopt) << "a run that ended well";
}

// Per the table: the watch mode plays only when the run failed for lack of samples and the demo
// was not asked for alone, from a terminal or the menu alike.
TEST(FailureDialog, TheWatchModePlaysInsteadWhereTheDisplayLacksTheSamplesUnlessTheDemoAlone) {
    struct Case {
        const char* name;
        int status;
        bool fewer_samples;
        bool demo_only;
        bool from_menu;
        bool watch;
    };
    const Case cases[] = {
        {"fewer samples, from a terminal", 1, true, false, false, true},
        {"fewer samples, from the menu", 1, true, false, true, true},
        {"fewer samples, the demo alone", 1, true, true, false, false},
        {"fewer samples, the demo alone from the menu", 1, true, true, true, false},
        {"another failure", 1, false, false, true, false},
        {"a run that ended well", 0, true, false, false, false},
    };
    for (const Case& c : cases) {
        FailureFacts facts;
        facts.status = c.status;
        facts.report = samples_report;
        facts.fewer_samples = c.fewer_samples;
        facts.demo_only = c.demo_only;
        facts.from_menu = c.from_menu;
        // The origin changes the words of a dialog but not whether the watch mode plays.
        for (const Origin origin : {Origin::package, Origin::checkout}) {
            facts.origin = origin;
            EXPECT_EQ(plays_the_watch_instead(facts), c.watch) << c.name;
            // The menu's dialog never stands in the way of the watch mode.
            if (c.watch) {
                EXPECT_EQ(failure_dialog(facts), std::nullopt) << c.name;
            } else if (c.from_menu && c.status != 0) {
                EXPECT_NE(failure_dialog(facts), std::nullopt) << c.name << ": every other failure";
            }
        }
    }
}

// The package's watch program is found by name on the path. A checkout's sits beside its demo,
// with "./" added when the demo path names no folder.
TEST(LaunchAdvice, TheWatchModeIsThePackagesOnThePathOrTheCheckoutsBesideItsDemo) {
    EXPECT_EQ(watch_program(Origin::package, "/usr/lib/brelvik/brelvik"), "brelvik-preview");
    EXPECT_EQ(watch_program(Origin::checkout, "./build/brelvik"), "./build/brelvik-preview");
    EXPECT_EQ(watch_program(Origin::checkout, "/src/brelvik/build/brelvik"),
              "/src/brelvik/build/brelvik-preview");
    EXPECT_EQ(watch_program(Origin::checkout, "brelvik"), "./brelvik-preview");
    // The first newline must be the last character, so the text is exactly one line.
    EXPECT_EQ(watch_instead_line.find('\n'), watch_instead_line.size() - 1) << "one line";
}

TEST(FailureDialog, WithTheDemoAloneSaysWhatTheDemoSaidAndOffersThePackagesWatchMode) {
    const std::string watch =
        "\n\nThis display offers fewer than 16 samples per pixel. brelvik-preview --watch shows "
        "the "
        "same picture live, fullscreen, at the samples the display offers.";
    // The dialog shows the report without its final newline.
    const std::string trimmed = samples_report.substr(0, samples_report.size() - 1);
    // A 5000-character report is shown as its first 3000 characters and a line saying it was cut
    // short.
    const std::string long_log(5000, 'x');
    std::string long_log_shown(3000, 'x');
    long_log_shown += "\n[cut short here]";
    struct Case {
        const char* name;
        std::string report;
        bool fewer_samples;
        Origin origin;
        // The second member is true only in the package's fewer-samples case, the one whose words
        // offer the watch program.
        FailureDialog dialog;
    };
    const Case cases[] = {
        {"fewer samples, the package",
         samples_report,
         true,
         Origin::package,
         {trimmed + watch, true}},
        {"fewer samples, a checkout: its watch is make's",
         samples_report,
         true,
         Origin::checkout,
         {trimmed, false}},
        {"a shader that does not build",
         "brelvik: fatal error: 0:3(1): error\n",
         false,
         Origin::package,
         {"brelvik: fatal error: 0:3(1): error", false}},
        {"a demo that said nothing",
         "",
         false,
         Origin::package,
         {"The demo ended with status 1.", false}},
        {"a long log, cut short", long_log, false, Origin::package, {long_log_shown, false}},
    };
    for (const Case& c : cases) {
        FailureFacts facts;
        facts.from_menu = true;
        facts.status = 1;
        facts.report = c.report;
        facts.fewer_samples = c.fewer_samples;
        facts.origin = c.origin;
        facts.demo_only = true;
        // Every case is a failed run of the demo alone from the menu, so each must give a dialog,
        // including the one for an empty report, which gives the exit status instead.
        EXPECT_EQ(failure_dialog(facts), std::optional<FailureDialog>(c.dialog)) << c.name;
    }
}

}  // namespace
}  // namespace brelvik::launcher
