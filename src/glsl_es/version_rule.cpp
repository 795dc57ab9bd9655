// The desktop's rules for the version line.
#include "glsl_es/version_rule.hpp"

#include <algorithm>
#include <array>
#include <cctype>

namespace brelvik::glsl_es {

namespace {

// "4.60" for 460.
std::string dotted(int number) {
    // 460 gives "4.60"; the zero pad gives "3.00" for 300 and "1.05" for 105.
    std::string text = std::to_string(number / 100) + ".";
    const int hundredths = number % 100;
    if (hundredths < 10) text += '0';
    return text + std::to_string(hundredths);
}

VersionRule refused(std::string reason) { return {VersionRule::Kind::refused, std::move(reason)}; }

}  // namespace

VersionRule judge_version(const std::optional<SourceOpening::Version>& version) {
    constexpr int oldest_taken = 140;
    if (!version) {
        return refused(
            "the file has no version line, so the desktop reads it as GLSL 1.10, older than the "
            "page takes: it takes 1.40 to 4.50, as version 330 in the first line");
    }
    const std::vector<std::string>& words = version->words;
    // At most four digits are taken, so stoi cannot overflow, and "3.30" or a missing word counts
    // as no number.
    const bool digits = !words.empty() && words[0].size() <= 4 &&
                        std::all_of(words[0].begin(), words[0].end(), [](char c) {
                            return std::isdigit(static_cast<unsigned char>(c)) != 0;
                        });
    if (!digits) return refused("the version line names no version number");
    const int number = std::stoi(words[0]);
    if (words.size() > 1 && words[1] == "es") {
        // "100 es" is refused here as GLSL ES 1.00, since only 300, 310 and 320 are taken with
        // "es".
        constexpr std::array<int, 3> es_versions = {300, 310, 320};
        if (std::find(es_versions.begin(), es_versions.end(), number) == es_versions.end())
            return refused("GLSL ES " + dotted(number) + " is not supported");
        if (words.size() > 2) return refused("the version line goes on after es");
        return {VersionRule::Kind::es, {}};
    }
    // A bare 100 is ES; any word after it is refused.
    if (number == 100) {
        if (words.size() > 1) return refused("illegal text following version number");
        return {VersionRule::Kind::es, {}};
    }
    constexpr std::array<int, 12> desktop_versions = {110, 120, 130, 140, 150, 330,
                                                      400, 410, 420, 430, 440, 450};
    if (std::find(desktop_versions.begin(), desktop_versions.end(), number) ==
        desktop_versions.end())
        return refused("GLSL " + dotted(number) + " is not supported");
    if (words.size() > 1) {
        // A profile is taken only from 150 on: "140 core" gives "illegal text".
        if (number < 150) return refused("illegal text following version number");
        // "compatibility" passes here too, though the message names only core.
        if (words[1] != "core" && words[1] != "compatibility")
            return refused(words[1] +
                           " is not a valid shading language profile; if present, it must be core");
        if (words.size() > 2) return refused("the version line goes on after the profile");
    }
    // 110, 120 and 130 are in the list but are refused here, after the profile check: "130" gives
    // "GLSL 1.30 is older than the page takes".
    if (number < oldest_taken) {
        return refused("GLSL " + dotted(number) +
                       " is older than the page takes: it takes 1.40 to 4.50");
    }
    return {VersionRule::Kind::desktop, {}};
}

}  // namespace brelvik::glsl_es
