// The demo as the launcher's child: its standard error passed on as written, and kept.
#pragma once

#include <string>

namespace brelvik::launcher {

struct DemoEnd {
    int status = 0;      // the exit status, or 128 and the signal's number
    std::string report;  // standard error's bytes, the first 64 KiB of them
};

// Runs the demo with no arguments, in the working directory, with the launcher's environment; its
// standard error reaches the launcher's as it is written. SIGINT, SIGTERM and SIGHUP sent to the
// launcher are passed on to the demo. A demo that cannot be started is a status of 127.
DemoEnd run_demo(const std::string& program);

}  // namespace brelvik::launcher
