// Reporting of fatal errors, including those that reach std::terminate.
#include "diagnostics/fatal_error.hpp"

#include <cstdlib>
#include <exception>
#include <iostream>

namespace brelvik {

void report_fatal_error(std::ostream& out, const std::exception& error) {
    out << "brelvik: fatal error: " << error.what() << std::endl;
    // Only a FatalError can add advice; any other exception, or a FatalError with empty advice,
    // reports the single diagnostic line.
    const auto* fatal = dynamic_cast<const FatalError*>(&error);
    if (fatal != nullptr && !fatal->advice().empty()) out << fatal->advice() << std::endl;
}

void install_fatal_terminate_handler() {
    std::set_terminate([] {
        // std::terminate can be reached with no exception in flight; then there is nothing to
        // rethrow, and only the bare line is written.
        if (const std::exception_ptr current = std::current_exception()) {
            try {
                std::rethrow_exception(current);
            } catch (const std::exception& error) {
                report_fatal_error(std::cerr, error);
            } catch (...) {
                std::cerr << "brelvik: fatal error: unknown exception" << std::endl;
            }
        } else {
            std::cerr << "brelvik: fatal error: terminated" << std::endl;
        }
        // Ends at once with failure, running no atexit handlers or static destructors after the
        // report.
        std::_Exit(EXIT_FAILURE);
    });
}

}  // namespace brelvik
