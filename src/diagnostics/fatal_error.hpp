// The program's fatal error: thrown where start-up or a frame cannot go on, reported by main.
#pragma once

#include <cstdlib>
#include <iostream>
#include <ostream>
#include <sstream>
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

// What main does with a fatal error once everything is released: the report on standard error,
// then the platform's word to a viewer whose console nobody reads, told the error and the report;
// the failure status.
template <typename TellViewer>
int fail_with_report(const std::exception& error, TellViewer&& tell_viewer) {
    std::ostringstream report;
    report_fatal_error(report, error);
    std::cerr << report.str() << std::flush;
    tell_viewer(error, report.str());
    return EXIT_FAILURE;
}

// A fatal error that escapes a destructor (a GL stub reached during release) goes to
// std::terminate, not to main: this handler still writes its whole report before the process ends
// with failure.
void install_fatal_terminate_handler();

}  // namespace brelvik
