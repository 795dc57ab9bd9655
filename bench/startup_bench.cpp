// Start-up time and peak memory of the demo against its floor program, run side by side.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.hpp"
#include "support/x_session.hpp"

// A B A B ... under a private Xvfb with the GL driver stand-in: time from process start to the
// first presented frame, and peak resident memory after a few seconds of running.
namespace {

using namespace std::chrono_literals;

// CLOCK_MONOTONIC in nanoseconds, the clock each run's start is read on, so a change to the wall
// clock cannot shift a measured time.
long long monotonic_ns() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

struct Run {
    double first_frame_ms = -1.0;
    long peak_resident_kib = -1;
};

Run run_once(const std::string& program, const std::string& argument, const std::string& display,
             const std::string& standin) {
    // One log path per bench process, shared by every run in it; removing it first keeps an
    // earlier run's line from being read as this run's first swap.
    const std::string log = "/tmp/brelvik-startup-" + std::to_string(::getpid()) + ".log";
    std::filesystem::remove(log);
    // Read before fork, so the time to first frame includes fork, exec and everything the child
    // does up to its first swap.
    const long long started = monotonic_ns();
    const pid_t child = ::fork();
    if (child == 0) {
        ::setenv("DISPLAY", display.c_str(), 1);
        ::setenv("SDL_VIDEODRIVER", "x11", 1);
        ::setenv("SDL_OPENGL_LIBRARY", standin.c_str(), 1);
        ::setenv("BRELVIK_GL_STANDIN_LOG", log.c_str(), 1);
        if (argument.empty()) {
            ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        } else {
            ::execl(program.c_str(), program.c_str(), argument.c_str(),
                    static_cast<char*>(nullptr));
        }
        // Reached only when execl fails; _Exit leaves the copied child without running the
        // parent's atexit handlers or static destructors.
        std::_Exit(127);
    }
    Run run;
    const bool presented = brelvik::testing::eventually(
        [&] {
            std::ifstream file(log);
            std::string line;
            while (std::getline(file, line)) {
                const auto at = line.find("first swap at ");
                if (at != std::string::npos) {
                    // The number after the marker's 14 characters, minus started, is taken as
                    // nanoseconds on the same clock: a swap logged at 5,120,000,000 after a start
                    // at 5,000,000,000 gives 120.0 ms.
                    run.first_frame_ms = double(std::stoll(line.substr(at + 14)) - started) / 1e6;
                    return true;
                }
            }
            return false;
        },
        30s);
    // Both keep running; memory is read once each has drawn for a while.
    std::this_thread::sleep_for(3s);
    ::kill(child, SIGTERM);
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    // On Linux, ru_maxrss is the child's peak resident set in kilobytes, reported by wait4 once it
    // has reaped the child.
    run.peak_resident_kib = usage.ru_maxrss;
    if (!presented) run.first_frame_ms = -1.0;
    return run;
}

// For an even count this is the upper middle: {4, 1, 3, 2} sorts to {1, 2, 3, 4} and gives 3. An
// empty list gives 0.0, and failed runs, at -1, sort to the bottom.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    // A non-numeric argument makes atoi return 0 rounds.
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 7;
    brelvik::testing::XSession session(1920, 1080);
    std::vector<double> demo_ms, floor_ms, drawing_floor_ms, demo_kib, floor_kib;
    for (int round = 0; round < rounds; ++round) {
        // The three runs alternate within each round, so a slow spell of the machine falls on all
        // three programs rather than on one program's rounds.
        const Run demo = run_once(BRELVIK_BINARY, "", session.display(), BRELVIK_GL_STANDIN);
        const Run floor = run_once(BRELVIK_FLOOR, "", session.display(), BRELVIK_GL_STANDIN);
        const Run drawing_floor =
            run_once(BRELVIK_FLOOR, "--draw", session.display(), BRELVIK_GL_STANDIN);
        std::printf(
            "round %d: demo %.1f ms %ld KiB, floor %.1f ms %ld KiB, floor drawing %.1f ms\n",
            round + 1, demo.first_frame_ms, demo.peak_resident_kib, floor.first_frame_ms,
            floor.peak_resident_kib, drawing_floor.first_frame_ms);
        demo_ms.push_back(demo.first_frame_ms);
        floor_ms.push_back(floor.first_frame_ms);
        drawing_floor_ms.push_back(drawing_floor.first_frame_ms);
        demo_kib.push_back(double(demo.peak_resident_kib));
        floor_kib.push_back(double(floor.peak_resident_kib));
    }
    const double d = median(demo_ms), f = median(floor_ms), fd = median(drawing_floor_ms);
    const double dm = median(demo_kib), fm = median(floor_kib);
    std::printf(
        "start to first frame, median of %d: demo %.1f ms, floor %.1f ms, ratio %.3f (target "
        "1.10)\n",
        rounds, d, f, d / f);
    std::printf("  against the floor that also draws its first frame: %.1f ms, ratio %.3f\n", fd,
                d / fd);
    std::printf(
        "peak resident memory, median of %d: demo %.0f KiB, floor %.0f KiB, ratio %.3f (target "
        "1.10)\n",
        rounds, dm, fm, dm / fm);
    return 0;
}
