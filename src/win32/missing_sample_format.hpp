// The fatal error of a display that cannot give the demo's samples, with the Windows zip's advice.
#pragma once

#include <string>

#include "diagnostics/fatal_error.hpp"

namespace brelvik::win32 {

// The one place on Windows that says how such a display can still show the demo: the advice
// follows the diagnostic on standard error, and the failure box knows the failure by this type.
class MissingSampleFormat : public FatalError {
public:
    explicit MissingSampleFormat(const std::string& description);
};

// The program of the zip that needs no 16-sample window, beside brelvik.exe.
inline constexpr const wchar_t* watch_program_name = L"brelvik-watch.exe";

}  // namespace brelvik::win32
