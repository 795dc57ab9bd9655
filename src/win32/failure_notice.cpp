// The failure box's decision and words.
#include "win32/failure_notice.hpp"

namespace brelvik::win32 {

std::optional<FailureNotice> failure_notice(const FailureFacts& facts) {
    if (facts.console_processes != 1) return std::nullopt;
    FailureNotice notice;
    notice.text = facts.report;
    while (!notice.text.empty() && (notice.text.back() == '\n' || notice.text.back() == '\r'))
        notice.text.pop_back();
    if (!facts.shaders_beside_program) {
        // Explorer runs a program inside a zip from a folder of its own, without the rest of the
        // zip; neither program can start that way.
        notice.text +=
            "\n\nThe folder src\\tavolune\\shaders is not beside this program. Unpack the whole "
            "zip "
            "into a folder first, then start the program from that folder.";
    } else if (facts.missing_sample_format && facts.watch_program_beside) {
        notice.text +=
            "\n\nThis display offers fewer than 16 samples per pixel. Start brelvik-watch.exe "
            "instead? It shows the same picture live at the samples the display offers.";
        notice.asks_to_watch = true;
    }
    return notice;
}

}  // namespace brelvik::win32
