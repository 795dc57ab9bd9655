// The capture's interrupt flag.
#include "capture/stop_request.hpp"

#include <signal.h>

#include <csignal>

namespace brelvik::capture {

namespace {

volatile std::sig_atomic_t requested = 0;

}  // namespace

void stop_on_interrupt() {
    struct sigaction action {};
    action.sa_handler = [](int) { requested = 1; };
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a wait in progress returns, so the request is seen promptly.
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool stop_requested() { return requested != 0; }

void stop_if_requested() {
    if (stop_requested()) throw Interrupted();
}

}  // namespace brelvik::capture
