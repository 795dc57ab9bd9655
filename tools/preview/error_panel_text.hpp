// What the error panel says of a file that does not build: where, the driver's words, and the
// source around the line at fault.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brelvik::preview {

// One line of the source as the panel shows it.
struct SourceLine {
    int number = 0;  // from 1
    std::string text;
    bool at_fault = false;
    bool operator==(const SourceLine&) const = default;
};

struct ErrorPanelText {
    std::string file;
    std::optional<int> line;  // the line at fault, where one is known
    std::string verdict = "does not build";
    // "tav-fractals.frag does not build - line 24", or without the line where none is known.
    std::string heading() const;
    // The driver's message presented for reading, a line each: what a C string's NUL ends is
    // left out, CR LF and a lone CR are line breaks, tabs are spaces, other control characters
    // and bytes that are not UTF-8 are shown as U+FFFD; never empty.
    std::vector<std::string> message;
    // The line at fault with a neighbour either side where there is one; none without a line.
    std::vector<SourceLine> source;
};

// The first line number that a GL info log blames (Mesa "0:24(1): error", "ERROR: 0:24:",
// "0(24) : error"), if any.
std::optional<int> line_blamed_by(std::string_view log);

// The driver's log as it came, from a build failure's description, which ends with it quoted
// (": " and the log in double quotes, its control characters escaped); empty for another failure.
std::string driver_log_of(std::string_view description);

// The lines of a message for reading, as above.
std::vector<std::string> readable_lines(std::string_view message);

// The panel's text for a failure of file, whose message is as the driver or reader gave it, with
// source the text the line numbers count in; line when it is known apart from the message,
// otherwise the one the message blames.
ErrorPanelText error_panel_text(std::string_view file, std::string_view message,
                                std::string_view source, std::optional<int> line = std::nullopt);

}  // namespace brelvik::preview
