// Ctrl+C and SIGTERM as a request to stop that the capture looks at between steps.
#pragma once

#include <stdexcept>

namespace brelvik::recording {

// The capture stops between frames rather than at once, so that it leaves only whole files.
void stop_on_interrupt();
bool stop_requested();
// The same request from the program itself, for a recording it abandons (a window closed while a
// video finishes on another thread), and its end once that recording is gone.
void request_stop();
void clear_stop_request();

struct Interrupted : std::runtime_error {
    Interrupted() : std::runtime_error("interrupted; every file written so far is complete") {}
};

// Throws Interrupted when a stop has been requested.
void stop_if_requested();

}  // namespace brelvik::recording
