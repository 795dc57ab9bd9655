// A private X server (Xvfb) with a small window manager, started and stopped by the test itself.
#pragma once

#include <memory>
#include <string>

#include "support/child_process.hpp"

namespace brelvik::testing {

class XSession {
public:
    XSession(int width, int height);
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    // For instance ":123".
    const std::string& display() const { return display_; }
    // Runs a command with this session's DISPLAY.
    CommandResult run(const std::string& command) const;

private:
    bool start(int width, int height, std::string& problem);
    bool manages_windows() const;

    std::string display_;
    std::unique_ptr<ChildProcess> server_;
    std::unique_ptr<ChildProcess> window_manager_;
};

}  // namespace brelvik::testing
