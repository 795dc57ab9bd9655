// The demo harness of the whole-program tests.
#include "support/demo_harness.hpp"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace brelvik::testing {

// A function-local static, so the session is built on the first call only and lives until static
// destruction at exit, with every caller sharing one display.
XSession& shared_x_session() {
    static XSession session(screen_width, screen_height);
    return session;
}

ScratchDirectory::ScratchDirectory() : TemporaryDirectory("run") {
    std::filesystem::create_directories(path() / "src/tavolune");
    // Each scratch directory gets its own shader folder at the path the demo reads, so a test may
    // rewrite a shader without touching the source tree.
    std::filesystem::copy(std::filesystem::path(BRELVIK_SOURCE_DIR) / "src/tavolune/shaders",
                          path() / "src/tavolune/shaders");
}

std::filesystem::path ScratchDirectory::shader(const std::string& name) const {
    return path() / "src/tavolune/shaders" / name;
}

void write_file(const std::filesystem::path& path, const std::string& bytes) {
    // Truncating means the file holds exactly these bytes afterwards, and binary mode writes them
    // unaltered.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::unique_ptr<ChildProcess> DemoSession::start(const ScratchDirectory& directory,
                                                 const DemoLaunch& launch,
                                                 const std::filesystem::path& working_directory) const {
    std::map<std::string, std::string> environment = {
        {"DISPLAY", launch.with_display ? session_.display() : ""},
        {"WAYLAND_DISPLAY", ""},
        {"SDL_VIDEODRIVER", launch.with_display ? "x11" : ""},
        {"BRELVIK_GL_STANDIN_LOG", standin_log(directory).string()},
        {"SDL_OPENGL_LIBRARY", launch.with_standin ? BRELVIK_GL_STANDIN : ""},
    };
    if (!launch.prefix.empty()) {
        // LeakSanitizer cannot work under ptrace, and a traced run would report that instead.
        const char* options = std::getenv("ASAN_OPTIONS");
        // The setting is appended to any existing options: "halt_on_error=1" becomes
        // "halt_on_error=1:detect_leaks=0", and an unset variable gives ":detect_leaks=0".
        environment["ASAN_OPTIONS"] = std::string(options != nullptr ? options : "") + ":detect_leaks=0";
    }
    // Applied last, so a launch's own entries override everything above, ASAN_OPTIONS included.
    for (const auto& [name, value] : launch.environment) environment[name] = value;
    // With a prefix of {"strace", "-f"} the command becomes strace -f followed by the binary.
    std::vector<std::string> command = launch.prefix;
    command.push_back(launch.binary);
    return std::make_unique<ChildProcess>(
        command, environment,
        (working_directory.empty() ? directory.path() : working_directory).string());
}

bool DemoSession::window_shown() const {
    return session_.run("xwininfo -name Brelvik >/dev/null 2>&1").status == 0;
}

std::array<int, 4> DemoSession::window_rectangle() const {
    const std::string info = session_.run("xwininfo -name Brelvik").output;
    std::array<int, 4> rectangle{-1, -1, -1, -1};
    const char* keys[] = {"Absolute upper-left X:", "Absolute upper-left Y:", "Width:", "Height:"};
    for (int i = 0; i < 4; ++i) {
        // Each key's number is read from just after it. "Width: 1280" puts 1280 in slot 2,
        // std::stoi skips the space, and a key that is absent leaves -1.
        const auto at = info.find(keys[i]);
        if (at != std::string::npos)
            rectangle[i] = std::stoi(info.substr(at + std::strlen(keys[i])));
    }
    return rectangle;
}

bool DemoSession::fullscreen() const {
    // Both must hold: the geometry is exactly the whole screen, and the fullscreen state is set,
    // so a borderless window covering the screen alone does not count.
    return window_rectangle() == std::array<int, 4>{0, 0, screen_width, screen_height} &&
           session_.run("xprop -name Brelvik _NET_WM_STATE")
                   .output.find("_NET_WM_STATE_FULLSCREEN") != std::string::npos;
}

std::filesystem::path DemoSession::standin_log(const ScratchDirectory& directory) {
    return directory.path() / "standin.log";
}

}  // namespace brelvik::testing
