// Starting, waiting for and reading a helper program.
#include "recording/child_program.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "recording/stop_request.hpp"

namespace brelvik::recording {

namespace {

// A file in memory for what the child prints: it never fills a pipe that nobody reads while the
// capture renders, and it needs no disk, which may be the very thing that is full.
int memory_file(const char* name) {
    const int descriptor = ::memfd_create(name, MFD_CLOEXEC);
    if (descriptor < 0)
        throw std::runtime_error(std::string("cannot start ") + name + ": " + std::strerror(errno));
    return descriptor;
}

std::string read_whole(int descriptor) {
    std::string text;
    if (descriptor < 0) return text;
    char buffer[4096];
    for (off_t offset = 0;;) {
        const ssize_t count = ::pread(descriptor, buffer, sizeof buffer, offset);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        text.append(buffer, static_cast<std::size_t>(count));
        offset += count;
    }
    return text;
}

// The forked child's side: its own process group, death with the capture, the default handling of
// the signals the capture catches, its streams, then the program. Only async-signal-safe calls.
[[noreturn]] void become_child(char* const argv[], pid_t parent, int input, int output,
                               int errors) {
    ::setpgid(0, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    ::sigaction(SIGPIPE, &fallback, nullptr);
    ::sigaction(SIGINT, &fallback, nullptr);
    ::sigaction(SIGTERM, &fallback, nullptr);
    if (input < 0) input = ::open("/dev/null", O_RDONLY);
    if (input >= 0) ::dup2(input, STDIN_FILENO);
    if (output >= 0) ::dup2(output, STDOUT_FILENO);
    if (errors >= 0) ::dup2(errors, STDERR_FILENO);
    ::execv(argv[0], argv);
    ::_exit(127);
}

}  // namespace

ChildProgram::ChildProgram(const std::vector<std::string>& arguments, Streams streams)
    : name_(arguments.at(0).substr(arguments.at(0).find_last_of('/') + 1)) {
    if (streams.read_output) output_file_ = memory_file(name_.c_str());
    if (streams.keep_errors) error_file_ = memory_file(name_.c_str());
    int input_pipe[2] = {-1, -1};
    if (streams.feed_input && ::pipe2(input_pipe, O_CLOEXEC) != 0) {
        const int failure = errno;
        close_files();
        throw std::runtime_error("cannot start " + name_ + ": " + std::strerror(failure));
    }
    std::vector<std::string> owned = arguments;
    std::vector<char*> argv;
    for (std::string& argument : owned) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const pid_t parent = ::getpid();

    pid_ = ::fork();
    if (pid_ == 0) become_child(argv.data(), parent, input_pipe[0], output_file_, error_file_);
    const int failure = errno;
    // Also here, so the group exists whichever of the two runs first.
    if (pid_ > 0) ::setpgid(pid_, pid_);
    if (streams.feed_input) {
        ::close(input_pipe[0]);
        input_ = input_pipe[1];
    }
    if (pid_ < 0) {
        close_input();
        close_files();
        throw std::runtime_error("cannot start " + name_ + ": " + std::strerror(failure));
    }
}

void ChildProgram::close_files() {
    for (int* file : {&output_file_, &error_file_}) {
        if (*file >= 0) ::close(*file);
        *file = -1;
    }
}

ChildProgram::~ChildProgram() {
    close_input();
    if (pid_ > 0) kill_and_reap();
    close_files();
}

void ChildProgram::close_input() {
    if (input_ >= 0) ::close(input_);
    input_ = -1;
}

void ChildProgram::kill_and_reap() {
    // The whole group: a helper that is a script takes its own children with it.
    ::kill(-pid_, SIGKILL);
    ::kill(pid_, SIGKILL);
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
}

int ChildProgram::wait(std::chrono::milliseconds limit) {
    using namespace std::chrono_literals;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        const pid_t ended = ::waitpid(pid_, &status, WNOHANG);
        if (ended == pid_) {
            pid_ = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        if (ended < 0 && errno != EINTR) {
            pid_ = -1;
            throw std::runtime_error("lost track of " + name_ + ": " + std::strerror(errno));
        }
        if (stop_requested()) {
            kill_and_reap();
            throw Interrupted();
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            kill_and_reap();
            throw std::runtime_error(name_ + " did not finish in time");
        }
        // Polled rather than blocked on: a signal landing between the look at the stop request and
        // a blocking wait would otherwise go unseen until the child ends by itself.
        std::this_thread::sleep_for(5ms);
    }
}

std::string ChildProgram::output() const { return read_whole(output_file_); }

std::string ChildProgram::last_error_line() const {
    std::string text = read_whole(error_file_);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    const auto newline = text.find_last_of('\n');
    return newline == std::string::npos ? text : text.substr(newline + 1);
}

}  // namespace brelvik::recording
