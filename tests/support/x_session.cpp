// Xvfb and openbox for the whole-program tests.
#include "support/x_session.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace brelvik::testing {

bool XSession::start(int width, int height, std::string& problem) {
    // Xvfb picks a free display number itself and writes it to a descriptor it inherits, so test
    // binaries run in parallel never race for one.
    const std::string number_file = "/tmp/brelvik-xvfb-" + std::to_string(::getpid()) + "-" +
                                    std::to_string(reinterpret_cast<std::uintptr_t>(this));
    const int descriptor = ::open(number_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (descriptor < 0) {
        problem = "cannot create " + number_file;
        return false;
    }
    server_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(descriptor), "-screen", "0",
                                 std::to_string(width) + "x" + std::to_string(height) + "x24",
                                 // Without -noreset the server resets whenever its last client
                                 // leaves, and a client connecting meanwhile is turned away.
                                 "-noreset", "-nolisten", "tcp"},
        std::map<std::string, std::string>{});
    ::close(descriptor);
    const bool numbered = eventually(
        [&] {
            std::ifstream file(number_file);
            std::string number;
            if (!std::getline(file, number) || number.empty() || !file.good()) return false;
            display_ = ":" + number;
            return true;
        },
        std::chrono::seconds(15));
    std::filesystem::remove(number_file);
    if (!numbered || run("xdpyinfo >/dev/null 2>&1").status != 0) {
        problem = "Xvfb did not start: " + server_->output();
        return false;
    }
    window_manager_ =
        std::make_unique<ChildProcess>(std::vector<std::string>{"openbox", "--sm-disable"},
                                       std::map<std::string, std::string>{{"DISPLAY", display_}});
    if (!eventually([&] { return run("wmctrl -m >/dev/null 2>&1").status == 0; },
                    std::chrono::seconds(15)) ||
        !manages_windows()) {
        problem = "openbox did not start on " + display_ + ": " + window_manager_->output();
        return false;
    }
    return true;
}

bool XSession::manages_windows() const {
    // openbox answers wmctrl -m as soon as it has claimed the screen, before its start-up is over,
    // and a window mapped in between is never managed: its map request is lost, and SDL waits for
    // the map without end. Under load that happened to most such windows. A probe window that the
    // manager takes on shows that it is past that point; a lost probe is replaced by another.
    const std::string listed = "wmctrl -l 2>/dev/null | grep -q ' x-session-probe$'";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        ChildProcess probe({"xlogo", "-title", "x-session-probe", "-geometry", "16x16"},
                           {{"DISPLAY", display_}});
        if (!eventually([&] { return run(listed).status == 0; }, std::chrono::seconds(3))) continue;
        // The tests find their windows by title and count what is on the screen: the probe goes.
        probe.signal(SIGKILL);
        probe.wait_for_exit(std::chrono::seconds(5));
        return eventually([&] { return run(listed).status != 0; }, std::chrono::seconds(5));
    }
    return false;
}

XSession::XSession(int width, int height) {
    // A machine under load now and then fails to bring one up in time; a second try is cheap.
    std::string problem;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (start(width, height, problem)) return;
        window_manager_.reset();
        server_.reset();
    }
    throw std::runtime_error(problem);
}

XSession::~XSession() {
    // Asked to end rather than killed, the server removes its lock file and socket.
    for (ChildProcess* process : {window_manager_.get(), server_.get()}) {
        if (process == nullptr) continue;
        process->signal(SIGTERM);
        process->wait_for_exit(std::chrono::seconds(5));
    }
    window_manager_.reset();
    server_.reset();
}

CommandResult XSession::run(const std::string& command) const {
    return run_command("export DISPLAY=" + display_ + "; " + command);
}

}  // namespace brelvik::testing
