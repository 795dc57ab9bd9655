// The page's monotonic clock, in the shape of a standard steady clock for the timeline.
#pragma once

#include <emscripten.h>

#include <chrono>
#include <cmath>

namespace brelvik::web {

// performance.now(): monotonic and unaffected by changes of the system time, with the page's load
// as its epoch.
struct PageClock {
    using duration = std::chrono::nanoseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<PageClock>;
    static constexpr bool is_steady = true;

    static time_point now() {
        const double ms = emscripten_get_now();
        return time_point(duration(static_cast<rep>(std::llround(ms * 1.0e6))));
    }
};

}  // namespace brelvik::web
