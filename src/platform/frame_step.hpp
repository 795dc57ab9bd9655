// What a platform's loop drives: a step that draws and presents one frame and says what comes next.
#pragma once

#include <chrono>
#include <concepts>
#include <optional>

namespace brelvik {

// After a frame: whether the run goes on, and for a step that draws only when something changed
// (the preview), when it is next due and which descriptor, turning readable, makes it due sooner
// (-1 for none). A step due again at once has no due time: the loop calls it straight away.
struct FrameOutcome {
    bool goes_on = true;
    std::optional<std::chrono::steady_clock::time_point> next_due = std::nullopt;
    int wake_descriptor = -1;
};

// Every platform's loop calls step.frame(platform) until the outcome says the run is over, waiting
// between two calls until the next due time where one is given: the step itself never waits.
template <typename Step, typename Platform>
concept FrameStep = requires(Step& step, Platform& platform) {
    { step.frame(platform) } -> std::same_as<FrameOutcome>;
};

}  // namespace brelvik
