// The error value of the GL operations that can fail: the text made from GL's info log.
#pragma once

#include <string>
#include <variant>

namespace brelvik::gl_toolkit {

// The step whose failure the text is from.
enum class BuildStage { vertex, fragment, link };

struct BuildError {
    std::string text;
    BuildStage stage = BuildStage::link;
};

// Either the built value or the error text; the builders print nothing themselves.
template <typename Value>
using BuildResult = std::variant<Value, BuildError>;

}  // namespace brelvik::gl_toolkit
