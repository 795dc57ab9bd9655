// The progress line, redrawn in place at most a few times a second.
#include "capture/progress.hpp"

#include <unistd.h>

#include <cstdio>

namespace brelvik::capture {

// on_terminal_ is decided once, here: when standard error is not a terminal, advance only counts
// and finish prints nothing, so a redirected log gets no carriage-return lines.
Progress::Progress(std::size_t total) : total_(total), on_terminal_(::isatty(STDERR_FILENO) != 0) {}

void Progress::advance() {
    ++done_;
    const auto now = std::chrono::steady_clock::now();
    // The last frame is always drawn, even within 250 ms of the previous drawing, so the line ends
    // on "frame N of N".
    if (on_terminal_ && (now - shown_ > std::chrono::milliseconds(250) || done_ == total_)) {
        shown_ = now;
        show();
    }
}

void Progress::show() {
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    const double rate = seconds > 0.0 ? static_cast<double>(done_) / seconds : 0.0;
    // For example, 100 frames done in 20 s gives 5 fps, and with 500 in total the 400 left take 80
    // s.
    const double left = rate > 0.0 ? static_cast<double>(total_ - done_) / rate : 0.0;
    std::fprintf(stderr, "\rframe %zu of %zu  %.1f fps  %.0f s left   ", done_, total_, rate, left);
    std::fflush(stderr);
}

void Progress::finish() {
    // The newline moves later output off the redrawn line; with no frame done, nothing is added.
    if (on_terminal_ && done_ > 0) std::fprintf(stderr, "\n");
}

}  // namespace brelvik::capture
