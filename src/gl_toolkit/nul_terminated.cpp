// The NUL check shared by every text that goes to GL.
#include "gl_toolkit/nul_terminated.hpp"

#include "diagnostics/fatal_error.hpp"
#include "diagnostics/quoted_text.hpp"

namespace brelvik::gl_toolkit {

void require_no_nul(std::string_view text) {
    const std::size_t position = text.find('\0');
    if (position == std::string_view::npos) return;
    throw FatalError("a text for GL holds a NUL byte at position " + std::to_string(position) +
                     " of " + std::to_string(text.size()) + ": " + quoted_text(text));
}

std::string to_nul_terminated(std::string_view text) {
    require_no_nul(text);
    return std::string(text);
}

}  // namespace brelvik::gl_toolkit
