// Frames encoded on worker threads while the next ones render, landing in order under their names.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace brelvik::capture {

class OrderedWriter {
public:
    // Turns a frame's pixels into the bytes of its file; called on the worker threads.
    using Encode = std::function<std::vector<std::uint8_t>(const std::vector<std::uint8_t>& rgb)>;

    // threads workers; at most capacity frames wait to be encoded, so a long capture holds a
    // bounded number of frames in memory whatever the encoder's speed.
    OrderedWriter(Encode encode, std::size_t threads, std::size_t capacity);
    // Abandons what has not been started; what is being encoded still lands whole.
    ~OrderedWriter();
    OrderedWriter(const OrderedWriter&) = delete;
    OrderedWriter& operator=(const OrderedWriter&) = delete;

    // Queues a frame for its path, waiting while the queue is full. Each file is written under a
    // temporary name and renamed only when every frame queued before it has landed, so the files
    // appear in order and a name never holds part of a picture. The first error of any frame is
    // thrown here or by finish(); after it, no later frame lands.
    void write(std::string path, std::vector<std::uint8_t> rgb);
    // Waits until every queued frame has landed; throws the first error.
    void finish();
    // Drops the frames not yet started and waits for those being encoded.
    void abandon();

private:
    struct Job {
        std::uint64_t sequence;
        std::string path;
        std::vector<std::uint8_t> rgb;
    };
    void work();
    // Encodes, writes and renames one frame in its turn.
    void land(const Job& job);
    void throw_first_error();

    Encode encode_;
    std::size_t capacity_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> queue_;
    std::uint64_t next_sequence_ = 0;
    std::uint64_t next_to_land_ = 0;
    std::size_t busy_ = 0;
    bool stopping_ = false;
    std::exception_ptr first_error_;
    std::vector<std::thread> workers_;
};

}  // namespace brelvik::capture
