// Xvfb and openbox for the whole-program tests.
#include "x_session.hpp"

#include <filesystem>
#include <stdexcept>
#include <thread>
#include <unistd.h>

namespace brelvik::testing {

XSession::XSession(int width, int height) {
    // A display number of this process's own, so that test binaries run in parallel do not meet.
    int number = 100 + static_cast<int>(::getpid() % 5000);
    while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number)) ||
           std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock")) {
        ++number;
    }
    display_ = ":" + std::to_string(number);
    server_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"Xvfb", display_, "-screen", "0",
                                 std::to_string(width) + "x" + std::to_string(height) + "x24",
                                 "-nolisten", "tcp"},
        std::map<std::string, std::string>{});
    if (!eventually([&] { return run("xdpyinfo >/dev/null 2>&1").status == 0; },
                    std::chrono::seconds(20))) {
        throw std::runtime_error("Xvfb did not start: " + server_->output());
    }
    window_manager_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"openbox", "--sm-disable"},
        std::map<std::string, std::string>{{"DISPLAY", display_}});
    if (!eventually([&] { return run("wmctrl -m >/dev/null 2>&1").status == 0; },
                    std::chrono::seconds(20))) {
        throw std::runtime_error("openbox did not start: " + window_manager_->output());
    }
}

XSession::~XSession() {
    window_manager_.reset();
    server_.reset();
}

CommandResult XSession::run(const std::string& command) const {
    return run_command("export DISPLAY=" + display_ + "; " + command);
}

}  // namespace brelvik::testing
