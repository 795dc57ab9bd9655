// A preloaded flock whose first call in a process waits until a test lets it go through a FIFO:
// the seam that holds a capture between opening its file and locking it.
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Constant-initialised, so no initialiser of this file runs after the constructor below and
// clears it.
const char* gate = nullptr;
bool waited = false;

// Read once, and taken out of the environment, so that the encoder and the prober that the
// capture starts lock as they always do.
__attribute__((constructor)) void take_the_gate() {
    if (const char* named = std::getenv("BRELVIK_FLOCK_GATE")) gate = ::strdup(named);
    ::unsetenv("BRELVIK_FLOCK_GATE");
    ::unsetenv("LD_PRELOAD");
}

// Says that the call waits (the FIFO's name with ".waiting"), then waits for a byte, at most two
// minutes, so a test that dies never leaves the capture stuck.
void wait_at_the_gate() {
    const std::string waiting = std::string(gate) + ".waiting";
    const int said = ::open(waiting.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (said >= 0) ::close(said);
    const int fifo = ::open(gate, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fifo < 0) return;
    pollfd ready{fifo, POLLIN, 0};
    while (::poll(&ready, 1, 120000) < 0 && errno == EINTR) {
    }
    char byte = 0;
    while (::read(fifo, &byte, 1) < 0 && errno == EINTR) {
    }
    ::close(fifo);
}

}  // namespace

extern "C" int flock(int descriptor, int operation) {
    using Flock = int (*)(int, int);
    static const Flock real = reinterpret_cast<Flock>(::dlsym(RTLD_NEXT, "flock"));
    if (gate != nullptr && !waited) {
        waited = true;
        wait_at_the_gate();
    }
    return real(descriptor, operation);
}
