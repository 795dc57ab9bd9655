// The times between the last few seconds' presented frames, for the H graph.
#pragma once

#include <array>
#include <cstddef>

namespace brelvik::preview {

class FrameTimes {
public:
    // Six seconds at 60 Hz.
    static constexpr std::size_t capacity = 360;

    // One frame's time; the oldest goes when the record is full.
    void add(float ms);
    void clear() { count_ = 0; }

    // The record as ImGui's plot reads it: capacity places, count of them filled, the oldest at
    // offset.
    const float* values() const { return values_.data(); }
    std::size_t count() const { return count_; }
    std::size_t offset() const { return count_ < capacity ? 0 : next_; }
    // The i-th oldest.
    float at(std::size_t i) const { return values_[(offset() + i) % capacity]; }

private:
    std::array<float, capacity> values_{};
    std::size_t next_ = 0;
    std::size_t count_ = 0;
};

}  // namespace brelvik::preview
