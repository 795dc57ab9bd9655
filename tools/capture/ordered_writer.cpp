// The ordered writer's queue and workers.
#include "capture/ordered_writer.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "file_writing/file_writing.hpp"

namespace brelvik::capture {

using file_writing::write_aside;

// Both counts are raised to at least one, so zero never leaves frames with no worker or a queue
// that accepts nothing.
OrderedWriter::OrderedWriter(Encode encode, std::size_t threads, std::size_t capacity)
    : encode_(std::move(encode)), capacity_(capacity < 1 ? 1 : capacity) {
    for (std::size_t i = 0; i < (threads < 1 ? 1 : threads); ++i)
        workers_.emplace_back([this] { work(); });
}

// abandon() runs first, so queued frames are dropped and those being landed finish; only then are
// the idle workers told to stop.
OrderedWriter::~OrderedWriter() {
    abandon();
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

void OrderedWriter::throw_first_error() {
    if (first_error_) std::rethrow_exception(first_error_);
}

void OrderedWriter::write(std::string path, std::vector<std::uint8_t> rgb) {
    std::unique_lock lock(mutex_);
    // A pending error ends the wait even while the queue is full, so it is thrown instead of
    // blocking.
    changed_.wait(lock, [this] { return queue_.size() < capacity_ || first_error_; });
    throw_first_error();
    // Sequence numbers follow the order of write() calls, which is the order in which the files
    // land.
    queue_.push_back({next_sequence_++, std::move(path), std::move(rgb)});
    changed_.notify_all();
}

void OrderedWriter::finish() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return next_to_land_ == next_sequence_; });
    throw_first_error();
}

void OrderedWriter::abandon() {
    std::unique_lock lock(mutex_);
    // The dropped frames count as landed for the order, so none waits for them.
    next_sequence_ -= queue_.size();
    queue_.clear();
    changed_.notify_all();
    // Returns only once no worker holds a job, so no file lands after abandon() returns.
    changed_.wait(lock, [this] { return busy_ == 0; });
}

void OrderedWriter::land(const Job& job) {
    // Encoded and written aside first, outside the lock, then renamed in turn.
    std::string partial;
    std::exception_ptr error;
    bool written = false;
    try {
        partial = write_aside(job.path, encode_(job.rgb), job.path);
        written = true;
    } catch (...) {
        error = std::current_exception();
    }
    std::unique_lock lock(mutex_);
    // Every job waits for its turn here even after an error and always advances next_to_land_, so
    // later frames never wait forever.
    changed_.wait(lock, [&] { return next_to_land_ == job.sequence; });
    // A link takes the name only while it is free: a frame never replaces a file it did not write.
    if (!error && !first_error_ && ::link(partial.c_str(), job.path.c_str()) != 0) {
        const std::string reason = errno == EEXIST
                                       ? "another program wrote a file of that name meanwhile"
                                       : std::strerror(errno);
        error =
            std::make_exception_ptr(std::runtime_error("cannot write " + job.path + ": " + reason));
    }
    // The aside file is removed whether or not the link succeeded; after a link the name still
    // holds the data.
    if (written) ::unlink(partial.c_str());
    if (error && !first_error_) first_error_ = error;
    ++next_to_land_;
    --busy_;
    changed_.notify_all();
}

void OrderedWriter::work() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            // A stopping worker still drains the queue before it returns.
            if (queue_.empty()) return;
            job = std::move(queue_.front());
            queue_.pop_front();
            // busy_ counts jobs taken from the queue and not yet landed, which abandon() waits on.
            ++busy_;
            changed_.notify_all();
        }
        land(job);
    }
}

}  // namespace brelvik::capture
