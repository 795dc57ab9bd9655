// What the whole-program tests of the demo share: an X session, a scratch directory, the binary.
#pragma once

#include <array>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/child_process.hpp"
#include "support/temporary_directory.hpp"
#include "support/x_session.hpp"

namespace brelvik::testing {

inline constexpr int screen_width = 1280;
inline constexpr int screen_height = 720;

// How long the demo may take to end once asked: what is left of its start-up and one frame, which
// under the sanitizers on a loaded machine have taken more than five seconds. A bound, not a
// figure: a demo that ignores the request still fails, only later.
inline constexpr std::chrono::seconds ending_bound{30};

// The X session of the test binary, started on first use and stopped at exit. A failure to start it
// fails the test that asked, rather than skipping a whole suite.
XSession& shared_x_session();

// A working directory with its own copy of the shader folder, as the demo expects to find it.
class ScratchDirectory : public TemporaryDirectory {
public:
    ScratchDirectory();
    std::filesystem::path shader(const std::string& name) const;
};

void write_file(const std::filesystem::path& path, const std::string& bytes);

struct DemoLaunch {
    bool with_standin = true;  // the GL driver stand-in that makes a 16-sample request succeed
    bool with_display = true;
    std::vector<std::string> prefix;  // a command to run the demo under, such as strace
    std::string binary = BRELVIK_BINARY;
    std::map<std::string, std::string> environment;  // beside and above the session's own
};

class DemoSession {
public:
    explicit DemoSession(const XSession& session) : session_(session) {}

    // Runs the demo in the directory's folder, or in working_directory where one is given; the
    // stand-in's log goes to the directory either way.
    std::unique_ptr<ChildProcess> start(const ScratchDirectory& directory,
                                        const DemoLaunch& launch = {},
                                        const std::filesystem::path& working_directory = {}) const;
    bool window_shown() const;
    std::array<int, 4> window_rectangle() const;
    bool fullscreen() const;
    // The log the stand-in wrote: the pixel-format request and the swaps, with their times.
    static std::filesystem::path standin_log(const ScratchDirectory& directory);

private:
    const XSession& session_;
};

}  // namespace brelvik::testing
