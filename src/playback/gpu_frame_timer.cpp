// Timing frames with a small ring of GL_TIME_ELAPSED queries.
#include "playback/gpu_frame_timer.hpp"

#include "gl/player_functions.hpp"

namespace brelvik {

namespace {

// EXT_disjoint_timer_query's flag: set when the GPU's timing was interrupted.
constexpr GLenum gpu_disjoint = 0x8FBB;

}  // namespace

// Makes all four query names once; begin reuses them in turn, so no query object is created per
// frame.
GpuFrameTimer::GpuFrameTimer(bool check_disjoint) : check_disjoint_(check_disjoint) {
    gl::player_api.glGenQueries(static_cast<GLsizei>(queries_.size()), queries_.data());
}

GpuFrameTimer::~GpuFrameTimer() {
    // A query still open at destruction is ended before the names are deleted.
    if (timing_) gl::player_api.glEndQuery(GL_TIME_ELAPSED);
    gl::player_api.glDeleteQueries(static_cast<GLsizei>(queries_.size()), queries_.data());
}

void GpuFrameTimer::begin(long tag) {
    // Begin without end, or four frames still awaiting results, leaves this frame untimed instead
    // of waiting on the GPU.
    if (timing_ || pending_.size() == query_count) return;
    gl::player_api.glBeginQuery(GL_TIME_ELAPSED, queries_[next_]);
    pending_.push_back({next_, tag});
    // The index wraps 0, 1, 2, 3, 0, and results are taken oldest first, so next_ is never a query
    // still pending.
    next_ = (next_ + 1) % query_count;
    timing_ = true;
}

void GpuFrameTimer::end() {
    if (!timing_) return;
    gl::player_api.glEndQuery(GL_TIME_ELAPSED);
    timing_ = false;
}

std::vector<GpuFrameTimer::Timed> GpuFrameTimer::finished() {
    std::vector<Timed> times;
    // The query still open belongs to the frame being drawn.
    while (pending_.size() > (timing_ ? 1u : 0u)) {
        const Pending& oldest = pending_.front();
        GLuint available = 0;
        gl::player_api.glGetQueryObjectuiv(queries_[oldest.query], GL_QUERY_RESULT_AVAILABLE,
                                           &available);
        // Stopping at the first unready result keeps the times in drawn order.
        if (available == 0) break;
        GLuint nanoseconds = 0;
        gl::player_api.glGetQueryObjectuiv(queries_[oldest.query], GL_QUERY_RESULT, &nanoseconds);
        // The result is nanoseconds: 4,500,000 becomes 4.5 ms.
        times.push_back({oldest.tag, static_cast<double>(nanoseconds) / 1.0e6});
        pending_.pop_front();
    }
    if (check_disjoint_ && !times.empty()) {
        GLint disjoint = 0;
        gl::player_api.glGetIntegerv(gpu_disjoint, &disjoint);
        // The flag cannot say which query was interrupted, so every time read in this call is
        // dropped.
        if (disjoint != 0) times.clear();
    }
    return times;
}

}  // namespace brelvik
