// The capture's interrupt flag.
#include "recording/stop_request.hpp"

#include <signal.h>

#include <atomic>

namespace brelvik::recording {

namespace {

// Lock-free, so the handler may set it and any thread read it.
std::atomic<int> requested{0};
static_assert(std::atomic<int>::is_always_lock_free);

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

void request_stop() { requested = 1; }

void clear_stop_request() { requested = 0; }

void stop_if_requested() {
    if (stop_requested()) throw Interrupted();
}

}  // namespace brelvik::recording
