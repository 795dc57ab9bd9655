// The one place on the Linux desktop that says how a display without 16 samples can still show the
// demo, worded for where the demo was started.
#pragma once

#include <string>

namespace brelvik::launcher {

// A checkout, started by make run; or the Debian package's brelvik command.
enum class Origin { checkout, package };

// The lines that follow the demo's own diagnostic on standard error.
std::string fewer_samples_advice(Origin origin);

}  // namespace brelvik::launcher
