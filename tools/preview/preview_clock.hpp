// The preview's position on the looping timeline: playing or paused, at a speed, moved by seeks.
#pragma once

#include <optional>

namespace brelvik::preview {

inline constexpr double slowest_speed = 0.25;
inline constexpr double fastest_speed = 4.0;

// The part of the timeline that playing keeps to, in whole milliseconds, start at most end.
struct LoopRegion {
    double start_ms;
    double end_ms;
    bool operator==(const LoopRegion&) const = default;
};

class PreviewClock {
public:
    PreviewClock(double start_ms, bool playing);

    // Moves on by the real time passed, times the speed, when playing; past the end of the loop
    // region (the whole demo without one) it starts again at its start.
    void advance(double real_ms);
    // Seeks stop at the ends of the timeline instead of wrapping, so a held key cannot jump across.
    void seek_to(double ms);
    void seek_by(double ms);
    // To the next (+1) or the previous (-1) frame of the capture's grid at assumed_display_hz, from
    // wherever the clock stands; none beyond the timeline's ends, where it stays.
    void step_frame(int direction);
    void toggle_playing() { playing_ = !playing_; }
    void faster();
    void slower();
    // The region's start or end at the shown time; an end before the start swaps the two.
    void set_loop_start();
    void set_loop_end();
    void clear_loop() { loop_.reset(); }
    // The region as given, as the keys overlay's axis drags it; an end before the start swaps.
    void set_loop(double start_ms, double end_ms);

    bool playing() const { return playing_; }
    double speed() const { return speed_; }
    const std::optional<LoopRegion>& loop() const { return loop_; }
    // The whole millisecond drawn and shown: the nearest to the position, so that n frame steps
    // from 0 land on the capture's frame n at 60 frames per second.
    float shown_ms() const;

private:
    double position_ms_;
    bool playing_;
    double speed_ = 1.0;
    std::optional<LoopRegion> loop_;
};

}  // namespace brelvik::preview
