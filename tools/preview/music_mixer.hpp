// The song as the audio device takes it: follows the preview's timeline, playing, paused, seeking,
// looping and at any speed, from the device's own thread.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>

#include "music/song.hpp"

namespace brelvik::preview {

class MusicMixer {
public:
    using Clock = std::chrono::steady_clock;

    // The timeline as the clock last said it.
    struct Timeline {
        double position_ms = 0.0;
        double speed = 1.0;
        bool playing = false;
        // The stretch that playing keeps to: past loop_end_ms + 0.5 it goes on from loop_start_ms,
        // as the clock does.
        double loop_start_ms = 0.0;
        double loop_end_ms = 0.0;
    };

    // Sound past this from where the timeline says is heard as out of step: the song jumps to it.
    // Less is left alone, so that the clock's whole milliseconds never make the sound click.
    static constexpr double largest_drift_ms = 30.0;

    // device_rate frames a second, device_channels samples a frame; the song's channels are taken
    // in turn (a mono song on every channel).
    MusicMixer(std::shared_ptr<const music::Song> song, int device_rate, int device_channels);

    // From the preview's thread: the timeline stood so at the moment at.
    void follow(const Timeline& timeline, Clock::time_point at);
    // From the device's thread: frames of interleaved samples, the first to be heard at heard.
    // Silence while paused or past the song's end. Speed plays the song faster or slower as a tape
    // does: its pitch goes up and down with it.
    void mix(float* samples, int frames, Clock::time_point heard);

private:
    // The position in ms within the loop, as the clock would wrap it.
    double wrapped(const Timeline& timeline, double position_ms) const;

    std::shared_ptr<const music::Song> song_;
    int device_rate_;
    int device_channels_;
    std::mutex mutex_;
    Timeline timeline_;
    Clock::time_point stamp_;
    bool followed_ = false;
    // The song's frame that the next mixed frame plays, while playing.
    double cursor_ = 0.0;
    bool cursor_set_ = false;
};

}  // namespace brelvik::preview
