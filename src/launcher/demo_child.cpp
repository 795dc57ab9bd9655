// fork, exec and a pipe for the demo's standard error.
#include "launcher/demo_child.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace brelvik::launcher {

namespace {

// Only the report is capped; every byte read is still passed on to standard error.
constexpr std::size_t kept_bytes = 64 * 1024;

// The signal handler reads this, hence volatile sig_atomic_t; 0 means there is no child, and the
// handler then does nothing.
volatile sig_atomic_t child_pid = 0;

void pass_signal_on(int number) {
    if (child_pid > 0) kill(child_pid, number);
}

// The loop is needed because write may take only part of the bytes; EINTR retries, and any other
// error drops what is left.
void write_all(int descriptor, const char* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t written = ::write(descriptor, bytes, count);
        if (written < 0) {
            if (errno == EINTR) continue;
            return;  // no one reads standard error: the copy kept is still whole
        }
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
}

}  // namespace

DemoEnd run_demo(const std::string& program) {
    DemoEnd end;
    int pipe_ends[2];
    // O_CLOEXEC closes both pipe ends in the child at exec; dup2's copy on standard error lacks
    // the flag and so survives.
    if (::pipe2(pipe_ends, O_CLOEXEC) != 0) {
        end.status = 127;
        end.report = "brelvik: cannot start the demo: " + std::string(std::strerror(errno)) + "\n";
        write_all(STDERR_FILENO, end.report.data(), end.report.size());
        return end;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The demo's standard error is the pipe; everything else is the launcher's, untouched.
        ::dup2(pipe_ends[1], STDERR_FILENO);
        char* const arguments[] = {const_cast<char*>(program.c_str()), nullptr};
        ::execv(program.c_str(), arguments);
        const std::string failure =
            "brelvik: cannot start " + program + ": " + std::strerror(errno) + "\n";
        // This goes to the pipe, so an exec failure also lands in the parent's report, along with
        // status 127.
        write_all(STDERR_FILENO, failure.data(), failure.size());
        ::_exit(127);
    }
    ::close(pipe_ends[1]);
    if (pid < 0) {
        ::close(pipe_ends[0]);
        end.status = 127;
        end.report = "brelvik: cannot start the demo: " + std::string(std::strerror(errno)) + "\n";
        write_all(STDERR_FILENO, end.report.data(), end.report.size());
        return end;
    }
    child_pid = pid;
    // sa_flags stays 0, so there is no SA_RESTART: a forwarded signal interrupts read and waitpid,
    // which the EINTR checks below retry.
    struct sigaction passing {};
    passing.sa_handler = &pass_signal_on;
    sigemptyset(&passing.sa_mask);
    struct sigaction before[3];
    const int passed[] = {SIGINT, SIGTERM, SIGHUP};
    for (int i = 0; i < 3; ++i) sigaction(passed[i], &passing, &before[i]);
    // A standard error that nobody reads any more must not end the launcher before the demo.
    struct sigaction ignoring {};
    ignoring.sa_handler = SIG_IGN;
    struct sigaction pipe_before {};
    // With SIGPIPE ignored, a write to a closed standard error fails with EPIPE, which write_all
    // drops.
    sigaction(SIGPIPE, &ignoring, &pipe_before);

    char chunk[4096];
    for (;;) {
        // Reading ends at end of file (a count of 0), which needs every write end closed, the
        // parent's included, or on a read error.
        const ssize_t count = ::read(pipe_ends[0], chunk, sizeof chunk);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        write_all(STDERR_FILENO, chunk, static_cast<std::size_t>(count));
        if (end.report.size() < kept_bytes) {
            end.report.append(
                chunk, std::min(static_cast<std::size_t>(count), kept_bytes - end.report.size()));
        }
    }
    ::close(pipe_ends[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // This is cleared before the old handlers return, so a late signal in between is not sent to a
    // reaped pid.
    child_pid = 0;
    for (int i = 0; i < 3; ++i) sigaction(passed[i], &before[i], nullptr);
    sigaction(SIGPIPE, &pipe_before, nullptr);
    // A demo killed by SIGTERM, signal 15, ends as 143; one killed by SIGINT, signal 2, ends as
    // 130.
    end.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return end;
}

}  // namespace brelvik::launcher
