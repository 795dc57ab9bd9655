// The one place on the Linux desktop that says how a display without 16 samples can still show the
// demo, worded for where the demo was started.
#pragma once

#include <string>

namespace brelvik::launcher {

// A checkout, started by make run; or the Debian package's brelvik command.
enum class Origin { checkout, package };

// The lines that follow the demo's own diagnostic on standard error, with --demo-only.
std::string fewer_samples_advice(Origin origin);

// The one line said before the watch mode starts in the demo's place.
extern const std::string watch_instead_line;

// The watch mode's program: the package's brelvik-preview on the PATH, or a checkout's beside its
// demo, where make run builds it.
std::string watch_program(Origin origin, const std::string& demo);

}  // namespace brelvik::launcher
