// The error value of the GL operations that can fail: the text made from GL's info log.
#pragma once

#include <string>
#include <variant>

namespace brelvik::gl_toolkit {

struct BuildError {
    std::string text;
};

// Either the built value or the error text; the builders print nothing themselves.
template <typename Value>
using BuildResult = std::variant<Value, BuildError>;

}  // namespace brelvik::gl_toolkit
