// Where a source's version line is and where its first declaration or statement starts.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "glsl_es/source_lines.hpp"

namespace brelvik::glsl_es {

struct SourceOpening {
    // "#version 330 core": its line and its words after "version".
    struct Version {
        std::size_t line = 0;
        std::vector<std::string> words;  // {"330", "core"}
    };
    // The source's version line: its first line that is not blank, when that is one.
    std::optional<Version> version;
    // The line that the default precision goes before: the first that is not a directive, or the
    // start of the outermost conditional around it. ES takes #extension only before it.
    std::size_t header_line = 0;
};

SourceOpening read_opening(const SourceLines& source);

}  // namespace brelvik::glsl_es
