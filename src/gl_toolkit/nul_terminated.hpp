// NUL-terminated copies of texts for the GL calls that read C strings.
#pragma once

#include <string>
#include <string_view>

namespace brelvik::gl_toolkit {

// Throws a FatalError when the text holds a NUL byte, which GL would take for its end.
void require_no_nul(std::string_view text);

// An owned copy whose c_str() carries the one NUL that GL reads up to; keep it alive until the GL
// call that reads it has returned. A text that already holds a NUL is a fatal error.
std::string to_nul_terminated(std::string_view text);

}  // namespace brelvik::gl_toolkit
