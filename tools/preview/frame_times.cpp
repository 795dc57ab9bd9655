// The frame-time record's ring.
#include "preview/frame_times.hpp"

namespace brelvik::preview {

void FrameTimes::add(float ms) {
    values_[next_] = ms;
    next_ = (next_ + 1) % capacity;
    if (count_ < capacity) ++count_;
}

}  // namespace brelvik::preview
