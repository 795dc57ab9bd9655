// The program's fatal error: thrown where start-up or a frame cannot go on, reported by main.
#pragma once

#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>

namespace brelvik {

// Thrown rather than exiting on the spot, so that unwinding releases what was created so far in the
// reverse order of creation before the process ends.
class FatalError : public std::runtime_error {
public:
    // The advice, where there is any, tells the viewer what to do instead, on lines of its own
    // after the diagnostic.
    explicit FatalError(const std::string& description, std::string advice = {})
        : std::runtime_error(description), advice_(std::move(advice)) {}
    const std::string& advice() const { return advice_; }

private:
    std::string advice_;
};

// The one diagnostic line (or lines, where the description has its own) of a fatal error.
void report_fatal_error(std::ostream& out, const std::exception& error);

// A fatal error that escapes a destructor (a GL stub reached during release) goes to
// std::terminate, not to main: this handler still writes its whole report before the process ends
// with failure.
void install_fatal_terminate_handler();

}  // namespace brelvik
