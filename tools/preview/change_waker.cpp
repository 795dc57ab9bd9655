// The waker's thread.
#include "preview/change_waker.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

namespace brelvik::preview {

// SDL_RegisterEvents(1) reserves one user event type, which is the event this waker posts.
ChangeWaker::ChangeWaker(int descriptor)
    : descriptor_(descriptor), event_type_(SDL_RegisterEvents(1)) {
    stop_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (stop_ < 0) {
        throw std::runtime_error(std::string("cannot wait for the shader folder: ") +
                                 std::strerror(errno));
    }
    // The thread starts last, after stop_ exists, so watch() never polls a descriptor of -1.
    thread_ = std::thread([this] { watch(); });
}

ChangeWaker::~ChangeWaker() {
    {
        const std::lock_guard lock(mutex_);
        // The thread may be waiting in either of two places, so it is woken in both ways: the
        // notify ends a wait for rearm(), and the eventfd write ends poll().
        stopping_ = true;
    }
    rearmed_.notify_all();
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(stop_, &one, sizeof one);
    thread_.join();
    ::close(stop_);
}

void ChangeWaker::rearm() {
    {
        const std::lock_guard lock(mutex_);
        armed_ = true;
    }
    rearmed_.notify_all();
}

void ChangeWaker::watch() {
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            // While disarmed the thread waits, so a descriptor that stays readable until the loop
            // reads it dry is not posted again and again.
            rearmed_.wait(lock, [this] { return armed_ || stopping_; });
            if (stopping_) return;
        }
        pollfd descriptors[2] = {{descriptor_, POLLIN, 0}, {stop_, POLLIN, 0}};
        if (::poll(descriptors, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // The stop descriptor is checked first, so shutdown wins when both are ready.
        if (descriptors[1].revents != 0) return;
        if (descriptors[0].revents != 0) {
            {
                const std::lock_guard lock(mutex_);
                // The waker is disarmed before the post, so the next post waits for a rearm() made
                // after the loop has seen this event.
                armed_ = false;
            }
            SDL_Event event{};
            event.type = event_type_;
            SDL_PushEvent(&event);
        }
    }
}

}  // namespace brelvik::preview
