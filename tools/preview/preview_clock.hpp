// The preview's position on the looping timeline: playing or paused, at a speed, moved by seeks.
#pragma once

namespace brelvik::preview {

// The display rate a frame step assumes and whose refresh a seek's frame before is drawn at.
inline constexpr double preview_refresh_hz = 60.0;
inline constexpr double slowest_speed = 0.25;
inline constexpr double fastest_speed = 4.0;

class PreviewClock {
public:
    PreviewClock(double start_ms, bool playing);

    // Moves on by the real time passed, times the speed, when playing; past the end of the demo it
    // starts again at 0.
    void advance(double real_ms);
    // Seeks stop at the ends of the timeline instead of wrapping, so a held key cannot jump across.
    void seek_to(double ms);
    void seek_by(double ms);
    void toggle_playing() { playing_ = !playing_; }
    void faster();
    void slower();

    bool playing() const { return playing_; }
    double speed() const { return speed_; }
    // The whole millisecond drawn and shown: the nearest to the position, so that n frame steps
    // from 0 land on the capture's frame n at 60 frames per second.
    float shown_ms() const;

private:
    double position_ms_;
    bool playing_;
    double speed_ = 1.0;
};

}  // namespace brelvik::preview
