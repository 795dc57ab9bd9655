// Error texts in double quotes with their control characters escaped, for fatal reports.
#pragma once

#include <string>
#include <string_view>

namespace brelvik {

// \n, \t, \r, \0, \" and \\ keep their short forms; every other control character (C0, DEL and the
// C1 range of valid UTF-8) becomes \u{hex}. Everything else, invalid UTF-8 bytes included, passes
// through unchanged.
std::string quoted_text(std::string_view text);

}  // namespace brelvik
