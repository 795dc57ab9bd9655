// Runs one command on a private X display with a window manager, the session the whole-program
// tests start, for scripts that check the programs as a user runs them.
//   brelvik_x_session_run WIDTH HEIGHT COMMAND [ARGUMENT...]   exits with the command's status
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "support/x_session.hpp"

namespace {

volatile std::sig_atomic_t stop_signal = 0;

void remember_stop(int number) { stop_signal = number; }

int positive(const char* text) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    return (end != text && *end == '\0' && value > 0 && value <= 16384) ? static_cast<int>(value)
                                                                        : 0;
}

// The command's status, or 128 and its signal's number. A request to stop is passed on to it, and
// the session is taken down once it has ended; Ctrl+C is not passed on, as the terminal has sent it
// to the command already.
int run_in(const brelvik::testing::XSession& session, char** command) {
    const pid_t child = ::fork();
    if (child < 0) {
        std::fprintf(stderr, "brelvik_x_session_run: cannot start %s\n", command[0]);
        return 1;
    }
    if (child == 0) {
        ::setenv("DISPLAY", session.display().c_str(), 1);
        ::execvp(command[0], command);
        std::fprintf(stderr, "brelvik_x_session_run: cannot run %s\n", command[0]);
        std::_Exit(127);
    }
    bool passed_on = false;
    for (;;) {
        int status = 0;
        const pid_t ended = ::waitpid(child, &status, 0);
        if (ended == child) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (ended < 0 && errno != EINTR) return 1;
        if (stop_signal != 0 && !passed_on) {
            if (stop_signal != SIGINT) ::kill(child, stop_signal);
            passed_on = true;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int width = argc > 3 ? positive(argv[1]) : 0;
    const int height = argc > 3 ? positive(argv[2]) : 0;
    if (width == 0 || height == 0) {
        std::fprintf(stderr, "usage: brelvik_x_session_run WIDTH HEIGHT COMMAND [ARGUMENT...]\n");
        return 2;
    }
    try {
        // Until the session is up, a stop ends this process at once, and the terminal's Ctrl+C
        // the server and the window manager with it.
        const brelvik::testing::XSession session(width, height);
        // No SA_RESTART: the wait returns, to pass the signal on.
        struct sigaction action {};
        action.sa_handler = remember_stop;
        sigemptyset(&action.sa_mask);
        for (const int number : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(number, &action, nullptr);
        return run_in(session, argv + 3);
    } catch (const std::exception& problem) {
        std::fprintf(stderr, "brelvik_x_session_run: %s\n", problem.what());
        return 1;
    }
}
