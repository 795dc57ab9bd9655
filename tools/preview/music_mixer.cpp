// Reading the song at the timeline's pace, with linear interpolation between its frames.
#include "preview/music_mixer.hpp"

#include <algorithm>
#include <cmath>

namespace brelvik::preview {

MusicMixer::MusicMixer(std::shared_ptr<const music::Song> song, int device_rate,
                       int device_channels)
    : song_(std::move(song)), device_rate_(device_rate), device_channels_(device_channels) {}

// Written under the mutex that mix copies under, so the device's thread never reads a Timeline
// half written.
void MusicMixer::follow(const Timeline& timeline, Clock::time_point at) {
    const std::lock_guard lock(mutex_);
    timeline_ = timeline;
    stamp_ = at;
    followed_ = true;
}

// Up to loop_end_ms + 0.5 a position stays as it is, even one before loop_start_ms; the length
// counts the end millisecond, so a loop from 1000 to 1999 is 1000 long and 2300 wraps to 1300.
double MusicMixer::wrapped(const Timeline& timeline, double position_ms) const {
    if (position_ms <= timeline.loop_end_ms + 0.5) return position_ms;
    const double length = timeline.loop_end_ms + 1.0 - timeline.loop_start_ms;
    if (length <= 0.0 || position_ms < timeline.loop_start_ms) return timeline.loop_start_ms;
    const double again =
        timeline.loop_start_ms + std::fmod(position_ms - timeline.loop_start_ms, length);
    // The remainder can still fall in the last half millisecond: 2999.7 in that loop gives 1999.7,
    // past 1999.5, so it goes to the start.
    return again > timeline.loop_end_ms + 0.5 ? timeline.loop_start_ms : again;
}

void MusicMixer::mix(float* samples, int frames, Clock::time_point heard) {
    Timeline timeline;
    Clock::time_point stamp;
    bool followed = false;
    {
        const std::lock_guard lock(mutex_);
        timeline = timeline_;
        stamp = stamp_;
        followed = followed_;
    }
    const auto out = static_cast<std::size_t>(frames) * device_channels_;
    if (!followed || !timeline.playing || frames <= 0) {
        std::fill(samples, samples + out, 0.0f);
        // Unset, the cursor jumps straight to the timeline's position when playing resumes instead
        // of going on from where it stopped.
        cursor_set_ = false;
        return;
    }
    const music::Song& song = *song_;
    const double frames_per_ms = song.rate / 1000.0;
    // Where the timeline stands by the time these frames are heard.
    const double since_ms = std::chrono::duration<double, std::milli>(heard - stamp).count();
    // 5000 ms stamped 10 ms before the frames are heard, at speed 2, targets 5020 ms.
    const double target_ms = wrapped(timeline, timeline.position_ms + since_ms * timeline.speed);
    // Set afresh only when unset or out by more than the allowance, which widens with speed (120
    // ms at 4, still 30 below 1); otherwise it runs on by its own steps so that the clock's jitter
    // is not heard.
    if (!cursor_set_ || std::abs(cursor_ / frames_per_ms - target_ms) >
                            largest_drift_ms * std::max(1.0, timeline.speed)) {
        cursor_ = target_ms * frames_per_ms;
        cursor_set_ = true;
    }
    // A 44100 Hz song on a 48000 Hz device at speed 1 steps 0.91875 song frames per device frame.
    const double step = timeline.speed * song.rate / device_rate_;
    const std::int64_t song_frames = song.frames();
    const int channels = song.channels;
    float* sample = samples;
    for (int frame = 0; frame < frames; ++frame) {
        const double position_ms = cursor_ / frames_per_ms;
        // A loop end reached inside the buffer goes on from the loop start at once.
        if (position_ms > timeline.loop_end_ms + 0.5)
            cursor_ = wrapped(timeline, position_ms) * frames_per_ms;
        const auto whole = static_cast<std::int64_t>(std::floor(cursor_));
        const auto part = static_cast<float>(cursor_ - static_cast<double>(whole));
        for (int channel = 0; channel < device_channels_; ++channel) {
            // A stereo song on four device channels reads its channels 0, 1, 0, 1.
            const int from = channel % channels;
            const auto at = [&](std::int64_t index) {
                // Frames outside the song read as silence, so its last frame fades toward zero.
                return index >= 0 && index < song_frames ? song.samples[index * channels + from]
                                                         : 0.0f;
            };
            const float first = at(whole);
            *sample++ = part == 0.0f ? first : first + (at(whole + 1) - first) * part;
        }
        cursor_ += step;
    }
}

}  // namespace brelvik::preview
