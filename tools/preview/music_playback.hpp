// The maker's music in the preview: read from beside the shaders, played through SDL's audio in
// step with the clock, and its waveform for the keys overlay.
#pragma once

#include <SDL_audio.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>

#include "music/waveform.hpp"
#include "preview/music_mixer.hpp"
#include "preview/preview_clock.hpp"

namespace brelvik::preview {

class MusicPlayback {
public:
    using Clock = std::chrono::steady_clock;

    // Reads the folder's music and opens an audio device for it. A folder without music is silence
    // unsaid; music that cannot be read, or no audio device, is one line on errors, and the
    // preview goes on silent (the waveform stays when only the device is missing).
    MusicPlayback(const std::filesystem::path& shader_folder, std::ostream& errors);
    // Closes the device, which ends its thread.
    ~MusicPlayback();
    MusicPlayback(const MusicPlayback&) = delete;
    MusicPlayback& operator=(const MusicPlayback&) = delete;

    // The clock as it stands at now; held (a scrub) is silent as a pause is, and so is the frame
    // step, which only ever moves a paused clock.
    void follow(const PreviewClock& clock, bool held, Clock::time_point now);

    // Empty without music.
    const music::Waveform& waveform() const { return waveform_; }
    // Whether the music is being played through a device.
    bool audible() const { return device_ != 0; }

private:
    static void fill(void* self, Uint8* stream, int length);

    music::Waveform waveform_;
    std::optional<MusicMixer> mixer_;
    SDL_AudioDeviceID device_ = 0;
    int device_channels_ = 0;
    // How long after the device asks for its buffer it starts to be heard: a buffer's length.
    Clock::duration latency_{};
    bool audio_started_ = false;
};

}  // namespace brelvik::preview
