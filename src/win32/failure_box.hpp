// The fatal report in a dialog, for a program started where no one reads its console.
#pragma once

#include <exception>
#include <string>

namespace brelvik::win32 {

// Called by main after the report is written and everything is released: where nobody reads the
// standard error (a console made for this program alone, or none at all), shows what went wrong in
// a task dialog titled "Brelvik" (a plain box with the same words where there is none), waits for
// it, and on its command button starts brelvik-watch.exe from the program's folder. From a prompt
// it does nothing.
void show_failure_box(const std::exception& error, const std::string& report);

}  // namespace brelvik::win32
