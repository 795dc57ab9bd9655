// A capture's progress on a terminal: frame i of N, frames per second, time left.
#pragma once

#include <chrono>
#include <cstddef>

namespace brelvik::capture {

class Progress {
public:
    explicit Progress(std::size_t total);
    void advance();
    void finish();

private:
    void show();

    std::size_t total_;
    std::size_t done_ = 0;
    bool on_terminal_;
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point shown_{};
};

}  // namespace brelvik::capture
