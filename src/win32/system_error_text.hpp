// Windows's own message text for an error code, as one line.
#pragma once

#include <string>

namespace brelvik::win32 {

// For instance "Access is denied. (os error 5)"; the code alone where Windows has no text for it.
std::string system_error_text(unsigned long code);

}  // namespace brelvik::win32
