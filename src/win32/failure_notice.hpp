// What a viewer who started the program without a prompt is shown of its fatal error.
#pragma once

#include <optional>
#include <string>

namespace brelvik::win32 {

// What the program knows of itself and its failure when it has released everything.
struct FailureFacts {
    // GetConsoleProcessList's count: 1 when the console was made for this program alone (started
    // from Explorer), more when it is a prompt's, 0 without a Windows console.
    unsigned long console_processes = 0;
    // The fatal report exactly as written to standard error.
    std::string report;
    // The display cannot give the demo's 16-sample format.
    bool missing_sample_format = false;
    // src\tavolune\shaders stands beside the program: unpacked, not started from inside the zip.
    bool shaders_beside_program = true;
    // brelvik-watch.exe stands beside the program.
    bool watch_program_beside = false;
};

struct FailureNotice {
    std::string text;
    // Yes starts brelvik-watch.exe from the program's folder, No ends.
    bool asks_to_watch = false;
    bool operator==(const FailureNotice&) const = default;
};

// Nothing where someone reads the console (a prompt's, or none); otherwise the report with what
// to do about it: unpack the whole zip first, or start brelvik-watch.exe instead.
std::optional<FailureNotice> failure_notice(const FailureFacts& facts);

}  // namespace brelvik::win32
