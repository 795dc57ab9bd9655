// The dialog of a failure that no terminal shows: what it says and offers, and showing it.
#pragma once

#include <optional>
#include <string>

#include "launcher/launch_advice.hpp"

namespace brelvik::launcher {

// What the launcher knows once the demo has ended.
struct FailureFacts {
    bool from_menu = false;
    int status = 0;              // the demo's
    std::string report;          // what the demo wrote to standard error
    bool fewer_samples = false;  // the display offers fewer samples than the demo's format needs
    Origin origin = Origin::checkout;
    bool demo_only = false;
};

// Where the display lacks the samples, the watch mode plays in the demo's place, from a terminal
// and from the menu alike, unless the demo alone was asked for.
bool plays_the_watch_instead(const FailureFacts& facts);

struct FailureDialog {
    std::string message;
    // Its first button starts brelvik-preview --watch instead.
    bool offers_watch = false;
    bool operator==(const FailureDialog&) const = default;
};

// Nothing after a run that ended well, where a terminal shows the report, or where the watch mode
// plays instead; otherwise the report, cut short where it is long, and on fewer samples (with
// --demo-only) the package's watch mode to start instead.
std::optional<FailureDialog> failure_dialog(const FailureFacts& facts);

// Shows the dialog, titled "Brelvik", and waits for it; whether the viewer chose the watch mode.
// A dialog that cannot be shown (no display) counts as closed.
bool ask_in_dialog(const FailureDialog& dialog);

}  // namespace brelvik::launcher
