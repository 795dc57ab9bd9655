// One GL call as text, the same for the recording table and the GL driver stand-in.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <type_traits>

namespace brelvik::testing {

// Exact text of a float argument: all the digits that tell two floats apart.
inline std::string float_text(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

// Unsigned values of 0x100 and above in hex, floats exactly, names passed as strings in quotes,
// other pointers as "pointer" or "null".
template <typename Value>
std::string argument_text(Value value) {
    if constexpr (std::is_same_v<Value, const char*>) {
        return value == nullptr ? "null" : "\"" + std::string(value) + "\"";
    } else if constexpr (std::is_pointer_v<Value>) {
        return value == nullptr ? "null" : "pointer";
    } else if constexpr (std::is_floating_point_v<Value>) {
        return float_text(static_cast<float>(value));
    } else if constexpr (std::is_same_v<Value, unsigned char>) {
        return std::to_string(static_cast<int>(value));
    } else if constexpr (std::is_unsigned_v<Value>) {
        if (value < 0x100) return std::to_string(value);
        char text[24];
        std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
        return text;
    } else {
        return std::to_string(value);
    }
}

// For instance "glUniform1f(2, 1920)".
template <typename... Arguments>
std::string call_text(std::string_view name, Arguments... arguments) {
    std::string text(name);
    text += '(';
    bool first = true;
    ((text += (first ? "" : ", ") + argument_text(arguments), first = false), ...);
    return text + ')';
}

}  // namespace brelvik::testing
