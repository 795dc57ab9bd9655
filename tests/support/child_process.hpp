// Child processes for whole-program tests, with their output captured and a time limit.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace brelvik::testing {

class ChildProcess {
public:
    ChildProcess(std::vector<std::string> arguments, std::map<std::string, std::string> environment,
                 std::string working_directory = ".", bool capture_output = true);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The exit status once the child has ended within the limit; nothing if it is still running.
    std::optional<int> wait_for_exit(std::chrono::milliseconds limit);
    bool running();
    pid_t pid() const { return pid_; }
    void signal(int number);
    // Standard output and standard error, as far as written.
    std::string output() const;

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
    std::string output_path_;
};

// Runs a shell command to its end; its exit status and standard output.
struct CommandResult {
    int status;
    std::string output;
};
CommandResult run_command(const std::string& command);

// Polls the condition until it holds or the limit has passed; whether it held.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit);

}  // namespace brelvik::testing
