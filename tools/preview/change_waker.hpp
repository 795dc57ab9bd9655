// Wakes a loop that waits for SDL's events when a descriptor turns readable.
#pragma once

#include <SDL.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace brelvik::preview {

// SDL waits on its own connection only; a thread of this one waits on the descriptor and posts an
// event to end that wait. It posts once per readiness: the loop reads the descriptor dry and then
// asks for the next with rearm().
class ChangeWaker {
public:
    // Throws std::runtime_error when the thread's wake-up descriptor cannot be made.
    explicit ChangeWaker(int descriptor);
    ~ChangeWaker();
    ChangeWaker(const ChangeWaker&) = delete;
    ChangeWaker& operator=(const ChangeWaker&) = delete;

    int descriptor() const { return descriptor_; }
    void rearm();

private:
    void watch();

    int descriptor_;
    int stop_ = -1;
    Uint32 event_type_;
    std::mutex mutex_;
    std::condition_variable rearmed_;
    bool armed_ = true;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace brelvik::preview
