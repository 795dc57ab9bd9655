// The failure box's decision and words.
#include "win32/failure_notice.hpp"

namespace brelvik::win32 {

// Builds the plain message box's words from the same parts as the task dialog: instruction,
// content, the watch question only when asks_to_watch is set, then the report under the details
// label, each part after a blank line.
std::string FailureNotice::plain_text() const {
    std::string text = instruction + "\n\n" + content;
    if (asks_to_watch) {
        text += "\n\n";
        text += watch_command_text;
        text += " now? ";
        text += watch_command_note;
        text += ".";
    }
    if (!details.empty()) {
        text += "\n\n";
        text += details_control_text;
        text += ":\n" + details;
    }
    return text;
}

std::optional<FailureNotice> failure_notice(const FailureFacts& facts) {
    // Nobody reads when this process alone holds its console (count 1), or when it has no console
    // and no usable standard error; from a prompt the count is at least 2, so nothing is shown.
    const bool nobody_reads =
        facts.console_processes == 1 || (facts.console_processes == 0 && !facts.has_standard_error);
    if (!nobody_reads) return std::nullopt;
    FailureNotice notice;
    notice.details = facts.report;
    // Trailing line ends go, so "boom\r\n" becomes "boom" and neither the dialog's details nor the
    // plain text end on an empty line.
    while (!notice.details.empty() &&
           (notice.details.back() == '\n' || notice.details.back() == '\r'))
        notice.details.pop_back();
    // Checked first: without the shader folder this notice wins even if the sample format is also
    // missing.
    if (!facts.shaders_beside_program) {
        // Explorer runs a program inside a zip from a folder of its own, without the rest of the
        // zip; neither program can start that way.
        notice.instruction = "Unpack the whole zip first";
        notice.content =
            "The program was started without the folder src\\tavolune\\shaders beside it, as "
            "happens when it is opened from inside the zip. Unpack the whole zip into a folder, "
            "then start the program from that folder.";
    } else if (facts.missing_sample_format) {
        notice.instruction = "This graphics driver can't show the demo at full quality";
        // The command button is offered only when brelvik-watch.exe is beside the program;
        // otherwise the content names other ways to see the demo.
        if (facts.watch_program_beside) {
            notice.content =
                "It offers fewer than the 16 samples per pixel that brelvik.exe draws with. "
                "brelvik-watch.exe, beside it, plays the same demo at the samples it offers.";
            notice.asks_to_watch = true;
        } else {
            notice.content =
                "It offers fewer than the 16 samples per pixel that brelvik.exe draws with. The "
                "zip's brelvik-watch.exe, the browser edition or the release's video show the same "
                "demo on this machine.";
        }
    } else {
        // Every other failure leaves the reason to the report in the details.
        notice.instruction = "The demo stopped with an error";
        notice.content = "The details say what went wrong.";
    }
    return notice;
}

}  // namespace brelvik::win32
