// The release's version as the tools tell it: "--version" prints it.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

namespace brelvik::command_line {

// Written once, in the root CMakeLists' project(... VERSION ...).
inline constexpr const char* release_version = BRELVIK_VERSION;

// Whether the command line asks for the version, wherever "--version" stands in it.
inline bool asks_for_version(const std::vector<std::string>& arguments) {
    return std::find(arguments.begin(), arguments.end(), "--version") != arguments.end();
}

// "brelvik-capture 1.0.0" and a line end.
inline std::string version_line(const std::string& program) {
    return program + " " + release_version + "\n";
}

}  // namespace brelvik::command_line
