// A helper program (the encoder, the prober) run without a shell, which never outlives the capture.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace brelvik::recording {

class ChildProgram {
public:
    struct Streams {
        bool feed_input = false;   // a pipe to its standard input, else /dev/null
        bool read_output = false;  // its standard output kept for output(), else ours
        bool keep_errors = false;  // its standard error kept for last_error_line(), else ours
    };

    // arguments[0] is the program's full path. It runs in a process group of its own, so a Ctrl+C
    // at the terminal reaches only the capture, which decides what becomes of the child; and it is
    // killed if the capture dies. Throws std::runtime_error when it cannot be started.
    ChildProgram(const std::vector<std::string>& arguments, Streams streams);
    // Kills the child if it still runs, and reaps it.
    ~ChildProgram();
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    // The write end of its standard input; -1 without one or once closed.
    int input() const { return input_; }
    void close_input();

    // Waits for its end, looking at the stop request as it waits: a stop kills the child and throws
    // Interrupted; running past the limit kills it and throws std::runtime_error. The exit status,
    // or -1 for a child ended by a signal.
    int wait(std::chrono::milliseconds limit);

    // Its standard output or the last line of its standard error, once it has ended.
    std::string output() const;
    std::string last_error_line() const;

private:
    void kill_and_reap();
    void close_files();

    std::string name_;
    pid_t pid_ = -1;
    int input_ = -1;
    int output_file_ = -1;
    int error_file_ = -1;
};

}  // namespace brelvik::recording
