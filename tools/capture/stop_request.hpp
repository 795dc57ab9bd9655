// Ctrl+C and SIGTERM as a request to stop that the capture looks at between steps.
#pragma once

#include <stdexcept>

namespace brelvik::capture {

// The capture stops between frames rather than at once, so that it leaves only whole files.
void stop_on_interrupt();
bool stop_requested();

struct Interrupted : std::runtime_error {
    Interrupted() : std::runtime_error("interrupted; every file written so far is complete") {}
};

// Throws Interrupted when a stop has been requested.
void stop_if_requested();

}  // namespace brelvik::capture
