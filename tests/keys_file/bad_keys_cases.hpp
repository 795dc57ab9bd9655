// Bad keys files as edits of the shipped one, each with the line its refusal names and the words
// the refusal begins with: the build's table program and every tool must give the same line.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brelvik::testing {

struct BadKeysCase {
    const char* name;
    // Lines of the shipped file replaced, by number; a replacement may hold line ends of its own.
    std::vector<std::pair<int, std::string>> replaced;
    int line;
    std::string reason;
    // The file's line ends, LF where this is empty.
    std::string line_end = "";
};

inline std::string deeply_nested(int depth) {
    return "  \"version\": " + std::string(static_cast<std::size_t>(depth), '[') +
           std::string(static_cast<std::size_t>(depth), ']') + ",";
}

inline const std::vector<BadKeysCase>& bad_keys_cases() {
    static const std::vector<BadKeysCase> cases = {
        {"not_json",
         {{8, R"(        {"time": 2500, "value": 0.186,, "curve": "hold"},)"}},
         8,
         "not JSON"},
        {"unknown_curve",
         {{20, R"(        {"time": 3000, "value": 0.588, "curve": "bounce"},)"}},
         20,
         R"(the curve "bounce" of key 2 of "juliaYunit" is not one of ease, hold, linear, smoothstep)"},
        {"out_of_order",
         {{10, R"(        {"time": 2000, "value": -2.0, "curve": "hold"},)"}},
         10,
         R"(the time of key 3 of "juliaXunit" (2000) is not after the key before it (3000))"},
        {"unknown_track",
         {{32, R"(    "phoenixZunit": {)"}},
         32,
         R"("tracks" has an unknown member "phoenixZunit")"},
        {"not_finite",
         {{22, R"(        {"time": 6000, "value": -1e39, "curve": "ease"},)"}},
         22,
         R"(the value of key 4 of "juliaYunit" (-1e+39) is not a finite number below 1e38)"},
        {"unknown_input",
         {{39, R"(      "input": "frames",)"}},
         39,
         R"(the input of "mixunit" is "frames", not "time" or "cycle")"},
        {"unknown_member",
         {{42, R"(        {"time": 2000, "value": 0.0, "curv": "hold"})"}},
         42,
         R"(key 1 of "mixunit" has an unknown member "curv")"},
        {"equal_times",
         {{42, R"(        {"time": 0, "value": 0.0, "curve": "hold"})"}},
         42,
         R"(the time of key 1 of "mixunit" (0) is not after the key before it (0))"},
        {"at_the_bound",
         {{10, R"(        {"time": 5500, "value": -1e38, "curve": "hold"},)"},
          {21, R"(        {"time": 5500, "value": -1e38, "curve": "hold"},)"}},
         10,
         R"(the value of key 3 of "juliaXunit" (-1e+38) is not a finite number below 1e38)"},
        // What strict JSON refuses, which the build once took.
        {"line_comment", {{2, R"(  "version": 1, // the first)"}}, 2, "not JSON"},
        {"block_comment", {{2, R"(  "version": /* the first */ 1,)"}}, 2, "not JSON"},
        {"trailing_comma",
         {{12, R"(        {"time": 8500, "value": 0.329, "curve": "hold"},)"}},
         13,
         "not JSON"},
        {"text_after_the_object", {{46, "}\nthe end"}}, 47, "not JSON"},
        {"second_object", {{46, "}\n{}"}}, 47, "not JSON"},
        {"deep_nesting", {{2, deeply_nested(100000)}}, 1, R"("version" is not a number)"},
        // Numbers too large for a double are refused as 1e39 is, named as the file writes them.
        {"too_large_for_a_double",
         {{22, R"(        {"time": 6000, "value": -1e400, "curve": "ease"},)"}},
         22,
         R"(the value of key 4 of "juliaYunit" (-1e400) is not a finite number below 1e38)"},
        {"four_hundred_digits",
         {{10, R"(        {"time": 1)" + std::string(400, '0') +
                   R"(, "value": -2.0, "curve": "hold"},)"}},
         10,
         "the time of key 3 of \"juliaXunit\" (1" + std::string(400, '0') +
             ") is not a finite number below 1e38"},
        // Two texts that name one float are one time.
        {"one_float_apart",
         {{9, R"(        {"time": 2500.0001, "value": 0.186, "curve": "ease"},)"}},
         9,
         R"(the time of key 2 of "juliaXunit" (2500.0001) is not after the key before it (2500))"},
        // Lines end at a CR alone and at CR LF as at LF.
        {"cr_line_ends",
         {{10, R"(        {"time": 2000, "value": -2.0, "curve": "hold"},)"}},
         10,
         R"(the time of key 3 of "juliaXunit" (2000) is not after the key before it (3000))",
         "\r"},
        {"crlf_line_ends",
         {{10, R"(        {"time": 2000, "value": -2.0, "curve": "hold"},)"}},
         10,
         R"(the time of key 3 of "juliaXunit" (2000) is not after the key before it (3000))",
         "\r\n"},
        // Version 1 is read as it always was: a beat or another track is for version 2.
        {"beat_in_version_1",
         {{3, "  \"beat\": {\"bpm\": 120},\n  \"tracks\": {"}},
         1,
         R"(the keys file has an unknown member "beat")"},
        {"unknown_version", {{2, R"(  "version": 3,)"}}, 2, "version 3 is not known"},
        // Version 2's beat.
        {"bpm_zero",
         {{2, R"(  "version": 2, "beat": {"bpm": 0},)"}},
         2,
         R"(the beat's "bpm" (0) is not from 1 to 1000)"},
        {"bpm_missing",
         {{2, "  \"version\": 2,\n  \"beat\": {\"offset_ms\": 0},"}},
         3,
         R"(the beat's "bpm" is missing)"},
        {"bpm_not_finite",
         {{2, "  \"version\": 2,\n  \"beat\": {\"bpm\": 1e400},"}},
         3,
         R"(the beat's "bpm" (1e400) is not a finite number below 1e38)"},
        {"beats_per_bar_fraction",
         {{2, "  \"version\": 2,\n  \"beat\": {\"bpm\": 120, \"beats_per_bar\": 3.5},"}},
         3,
         R"(the beat's "beats_per_bar" (3.5) is not a whole number from 1 to 64)"},
        {"beats_per_bar_zero",
         {{2, "  \"version\": 2,\n  \"beat\": {\"bpm\": 120, \"beats_per_bar\": 0},"}},
         3,
         R"(the beat's "beats_per_bar" (0) is not a whole number from 1 to 64)"},
        {"beat_member",
         {{2, "  \"version\": 2,\n  \"beat\": {\"bpm\": 120, \"swing\": 1},"}},
         3,
         R"("beat" has an unknown member "swing")"},
        {"offset_not_a_number",
         {{2, "  \"version\": 2,\n  \"beat\": {\"bpm\": 120, \"offset_ms\": \"0\"},"}},
         3,
         R"(the beat's "offset_ms" is not a number)"},
        // Version 2's tracks: for the uniforms of the scene's shader that it does not write.
        {"undeclared_uniform",
         {{2, R"(  "version": 2,)"},
          {3,
           "  \"tracks\": {\n    \"glow\": {\"input\": \"time\", \"keys\": [{\"time\": 0, "
           "\"value\": 1.0}]},"}},
         4,
         R"(the track "glow" is for a uniform that tav-fractals.frag does not declare)"},
        {"scene_time",
         {{2, R"(  "version": 2,)"},
          {3,
           "  \"tracks\": {\n    \"ms\": {\"input\": \"time\", \"keys\": [{\"time\": 0, \"value\": "
           "1.0}]},"}},
         4,
         R"(the track "ms" is for a uniform that the fractals scene writes itself after every frame)"},
        {"not_a_name",
         {{2, R"(  "version": 2,)"},
          {3,
           "  \"tracks\": {\n    \"a b\": {\"input\": \"time\", \"keys\": [{\"time\": 0, "
           "\"value\": 1.0}]},"}},
         4,
         R"("tracks" has a member "a b" that is not a uniform's name)"},
        {"five_still_needed",
         {{2, R"(  "version": 2,)"}, {32, R"(    "phoenixZunit": {)"}},
         1,
         R"(the track "phoenixYunit" is missing)"},
    };
    return cases;
}

inline const BadKeysCase& bad_keys_case(std::string_view name) {
    for (const BadKeysCase& bad : bad_keys_cases()) {
        if (name == bad.name) return bad;
    }
    throw std::out_of_range("no bad keys case " + std::string(name));
}

// The shipped text with the case's lines replaced and its line ends.
inline std::string bad_keys_text(const std::string& shipped, const BadKeysCase& bad) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < shipped.size()) {
        const std::size_t end = shipped.find('\n', start);
        lines.push_back(shipped.substr(start, end == std::string::npos ? end : end - start));
        start = end == std::string::npos ? shipped.size() : end + 1;
    }
    for (const auto& [number, text] : bad.replaced) lines.at(static_cast<std::size_t>(number - 1)) = text;
    const std::string line_end = bad.line_end.empty() ? "\n" : bad.line_end;
    std::string text;
    for (const std::string& line : lines) {
        std::string ended = line;
        for (std::size_t at = ended.find('\n'); at != std::string::npos;
             at = ended.find('\n', at + line_end.size()))
            ended.replace(at, 1, line_end);
        text += ended + line_end;
    }
    return text;
}

}  // namespace brelvik::testing
