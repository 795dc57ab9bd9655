// The time that the GPU spends on each frame's drawing, from timer queries read without waiting.
#pragma once

#include <array>
#include <deque>
#include <vector>

#include "gl/gl_functions.hpp"

namespace brelvik {

class GpuFrameTimer {
public:
    // A frame's drawing time and the tag it was begun with.
    struct Timed {
        long tag;
        double ms;
    };

    // The context must offer GL_TIME_ELAPSED queries: GL 3.3, or WebGL 2 with
    // EXT_disjoint_timer_query_webgl2 enabled, whose results a disjoint GPU (a clock change, a
    // reset) makes worthless: with check_disjoint those are dropped.
    explicit GpuFrameTimer(bool check_disjoint);
    ~GpuFrameTimer();
    GpuFrameTimer(const GpuFrameTimer&) = delete;
    GpuFrameTimer& operator=(const GpuFrameTimer&) = delete;

    // Around one frame's drawing; the tag comes back with its time (the size it was drawn at, say).
    // While every query still waits for its result, the frame goes untimed.
    void begin(long tag);
    void end();
    // The frames whose times have come since the last call, in the order they were drawn.
    std::vector<Timed> finished();

private:
    static constexpr std::size_t query_count = 4;
    std::array<GLuint, query_count> queries_{};
    struct Pending {
        std::size_t query;
        long tag;
    };
    std::deque<Pending> pending_;
    std::size_t next_ = 0;
    bool timing_ = false;
    bool check_disjoint_;
};

}  // namespace brelvik
