// What the desktop's GLSL makes of a source's version line, for the page to take or refuse alike.
#pragma once

#include <optional>
#include <string>

#include "glsl_es/source_opening.hpp"

namespace brelvik::glsl_es {

struct VersionRule {
    enum class Kind {
        desktop,  // a desktop version that the page turns into GLSL ES 3.00
        es,       // a GLSL ES version, which the browser compiles as it is
        refused,  // what the desktop refuses, or a version older than the page takes
    };
    Kind kind = Kind::refused;
    std::string reason;  // for refused: the desktop's own words, or why the page cannot take it
};

// The desktop's versions are 1.10 to 4.50, ES 1.00, 3.00, 3.10 and 3.20; after the number only
// "core" or "compatibility" from 1.50, or "es". The page takes 1.40 and later: the older versions
// (a file without a version line is 1.10) have the built-ins that 1.40 removed and ES never had.
VersionRule judge_version(const std::optional<SourceOpening::Version>& version);

}  // namespace brelvik::glsl_es
