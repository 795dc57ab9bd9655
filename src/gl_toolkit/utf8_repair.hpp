// Repair of text that should be UTF-8, the way common decoders do it.
#pragma once

#include <string>
#include <string_view>

namespace brelvik::gl_toolkit {

// The text with each maximal subpart of an ill-formed sequence replaced by one U+FFFD, as the
// Unicode standard recommends: "C0 80" gives two, "ED A0 80" three, a truncated "E2 82" at the end
// one. Well-formed sequences pass unchanged.
std::string with_replacement_characters(std::string_view text);

}  // namespace brelvik::gl_toolkit
