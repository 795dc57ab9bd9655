// Opening SDL's audio for the song and feeding it from the mixer.
#include "preview/music_playback.hpp"

#include <SDL.h>
#include <dlfcn.h>

#include "music/music_file.hpp"
#include "music/song_file.hpp"
#include "music/song_waveform.hpp"
#include "timeline.hpp"

namespace brelvik::preview {

namespace {

// About 21 ms at 48 kHz: short enough that a pause or a seek is heard at once.
constexpr Uint16 buffer_frames = 1024;

void ignore_alsa(const char*, int, const char*, int, const char*, ...) {}

// ALSA's library, which SDL opens, prints lines of its own where there is no sound card; SDL's
// error then says it in the one line. The library stays open so that the handler stays set.
void quiet_alsa() {
    void* alsa = ::dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (alsa == nullptr) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto* set = reinterpret_cast<SetHandler>(::dlsym(alsa, "snd_lib_error_set_handler")))
        set(&ignore_alsa);
}

}  // namespace

MusicPlayback::MusicPlayback(const std::filesystem::path& shader_folder, std::ostream& errors) {
    const music::MusicFile file = music::find_music_file(shader_folder);
    if (file.refusal) {
        errors << "brelvik-preview: " << *file.refusal << " (the preview plays silent)"
               << std::endl;
        return;
    }
    if (!file.path) return;
    auto read = music::read_song(*file.path);
    if (const auto* refusal = std::get_if<std::string>(&read)) {
        errors << "brelvik-preview: " << *refusal << " (the preview plays silent)" << std::endl;
        return;
    }
    auto song = std::make_shared<const music::Song>(std::get<music::Song>(std::move(read)));
    waveform_ = music::song_waveform(*song);
    quiet_alsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        errors << "brelvik-preview: no audio for the music: " << SDL_GetError()
               << " (the preview plays silent)" << std::endl;
        return;
    }
    audio_started_ = true;
    SDL_AudioSpec wanted{};
    wanted.freq = song->rate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = static_cast<Uint8>(song->channels);
    wanted.samples = buffer_frames;
    wanted.callback = &MusicPlayback::fill;
    wanted.userdata = this;
    SDL_AudioSpec got{};
    // The device's own rate and channels are taken as they are; the mixer reads the song to them.
    device_ =
        SDL_OpenAudioDevice(nullptr, 0, &wanted, &got,
                            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (device_ == 0) {
        errors << "brelvik-preview: no audio for the music: " << SDL_GetError()
               << " (the preview plays silent)" << std::endl;
        return;
    }
    device_channels_ = got.channels;
    latency_ = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(static_cast<double>(got.samples) / got.freq));
    mixer_.emplace(std::move(song), got.freq, got.channels);
    SDL_PauseAudioDevice(device_, 0);
}

MusicPlayback::~MusicPlayback() {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    if (audio_started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void MusicPlayback::follow(const PreviewClock& clock, bool held, Clock::time_point now) {
    if (!mixer_) return;
    const LoopRegion loop =
        clock.loop().value_or(LoopRegion{0.0, static_cast<double>(demo_last_ms)});
    mixer_->follow({.position_ms = clock.shown_ms(),
                    .speed = clock.speed(),
                    .playing = clock.playing() && !held,
                    .loop_start_ms = loop.start_ms,
                    .loop_end_ms = loop.end_ms},
                   now);
}

void MusicPlayback::fill(void* self, Uint8* stream, int length) {
    auto& playback = *static_cast<MusicPlayback*>(self);
    const int frames =
        length / static_cast<int>(sizeof(float)) / std::max(playback.device_channels_, 1);
    playback.mixer_->mix(reinterpret_cast<float*>(stream), frames,
                         Clock::now() + playback.latency_);
}

}  // namespace brelvik::preview
