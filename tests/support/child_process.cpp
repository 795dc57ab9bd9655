// Child processes for whole-program tests.
#include "support/child_process.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace brelvik::testing {

// Forks; the child applies the environment (an empty value unsets the variable), changes folder,
// sends stderr and, if asked, stdout to a per-child log, then executes the command; it exits 126
// when the folder change fails and 127 when exec fails.
ChildProcess::ChildProcess(std::vector<std::string> arguments,
                           std::map<std::string, std::string> environment,
                           std::string working_directory, bool capture_output) {
    // Pid plus counter keep names apart within this process and across concurrent test processes,
    // such as /tmp/brelvik-child-4242-0.log.
    static int counter = 0;
    output_path_ = "/tmp/brelvik-child-" + std::to_string(::getpid()) + "-" +
                   std::to_string(counter++) + ".log";
    pid_ = ::fork();
    if (pid_ == 0) {
        for (const auto& [name, value] : environment) {
            if (value.empty()) {
                ::unsetenv(name.c_str());
            } else {
                ::setenv(name.c_str(), value.c_str(), 1);
            }
        }
        if (::chdir(working_directory.c_str()) != 0) std::_Exit(126);
        const int log = ::open(output_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Both streams share one log file, which output() reads back later.
        if (capture_output) ::dup2(log, STDOUT_FILENO);
        ::dup2(log, STDERR_FILENO);
        std::vector<char*> argv;
        // argv points into arguments' own storage, which lives until execvp replaces the process.
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        std::_Exit(127);
    }
}

// A still-running child is killed and reaped before its log is unlinked, so output() has nothing
// afterwards.
ChildProcess::~ChildProcess() {
    if (running()) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    ::unlink(output_path_.c_str());
}

// Polls every 20 ms until the deadline; the cached status_ means later calls return it without
// waiting again, and a signal death maps to 128 plus the signal, so SIGKILL gives 137.
std::optional<int> ChildProcess::wait_for_exit(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!status_) {
        int status = 0;
        const pid_t ended = ::waitpid(pid_, &status, WNOHANG);
        if (ended == pid_) {
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return status_;
}

bool ChildProcess::running() { return !wait_for_exit(std::chrono::milliseconds(0)).has_value(); }

void ChildProcess::signal(int number) { ::kill(pid_, number); }

std::string ChildProcess::output() const {
    std::ifstream file(output_path_);
    std::stringstream content;
    content << file.rdbuf();
    return content.str();
}

// Runs through the shell and reads all standard output; status stays -1 when popen fails or the
// shell did not exit normally.
CommandResult run_command(const std::string& command) {
    CommandResult result{-1, {}};
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return result;
    std::array<char, 4096> chunk;
    std::size_t count;
    while ((count = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0) {
        result.output.append(chunk.data(), count);
    }
    const int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Checks every 50 ms, then once more past the deadline, so a zero limit still checks once.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return condition();
}

}  // namespace brelvik::testing
