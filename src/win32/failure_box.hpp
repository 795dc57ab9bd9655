// The fatal report in a message box, for a program started where no one reads its console.
#pragma once

#include <exception>
#include <string>

namespace brelvik::win32 {

// Called by main after the report is written and everything is released: where the console was
// made for this program alone, shows the report in a box titled "Brelvik", waits for it, and on Yes
// starts brelvik-watch.exe from the program's folder. From a prompt it does nothing.
void show_failure_box(const std::exception& error, const std::string& report);

}  // namespace brelvik::win32
