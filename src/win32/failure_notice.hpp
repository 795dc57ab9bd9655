// What a viewer who started the program without a prompt is shown of its fatal error.
#pragma once

#include <optional>
#include <string>

namespace brelvik::win32 {

// What the program knows of itself and its failure when it has released everything.
struct FailureFacts {
    // GetConsoleProcessList's count: 1 when the console was made for this program alone (a console
    // program started from Explorer), more when it is a prompt's, 0 without a Windows console.
    unsigned long console_processes = 0;
    // The program has a standard error to write to: a file, a pipe or a console. A program of the
    // Windows subsystem started from Explorer has none.
    bool has_standard_error = true;
    // The fatal report exactly as written to standard error.
    std::string report;
    // The display cannot give the demo's 16-sample format.
    bool missing_sample_format = false;
    // src\tavolune\shaders stands beside the program: unpacked, not started from inside the zip.
    bool shaders_beside_program = true;
    // brelvik-watch.exe stands beside the program.
    bool watch_program_beside = false;
};

// A task dialog's words: the main instruction in plain words, a line or two under it, and the
// report, which only a viewer who asks for the details sees.
struct FailureNotice {
    std::string instruction;
    std::string content;
    std::string details;
    // Its command button starts brelvik-watch.exe from the program's folder; Close ends.
    bool asks_to_watch = false;
    bool operator==(const FailureNotice&) const = default;

    // The same words in a plain box, where no task dialog can be shown: its Yes starts the watch.
    std::string plain_text() const;
};

// The command button's words: what it does, then a note under it.
inline constexpr const char* watch_command_text = "Watch it with brelvik-watch.exe";
inline constexpr const char* watch_command_note =
    "The same 30 seconds, live and fullscreen, drawn at the samples this driver offers";
// The control that shows the report.
inline constexpr const char* details_control_text = "Details";

// Nothing where someone reads the standard error (a prompt's console, a file or a pipe);
// otherwise what went wrong in plain words and what to do about it (unpack the whole zip first,
// or start brelvik-watch.exe instead), with the report as details.
std::optional<FailureNotice> failure_notice(const FailureFacts& facts);

}  // namespace brelvik::win32
