// The maker's music: deriving the waveform of a 4-minute song, the overlay's look-ups in it for a
// 1920-pixel row, and decoding the song from each of the three formats (the preview's start-up).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <string>

#include "music/song_file.hpp"
#include "music/song_waveform.hpp"

namespace {

using namespace brelvik;

constexpr int song_rate = 48000;
constexpr double song_seconds = 240.0;

// Four minutes of 48 kHz stereo: a tone whose level swells, unlike on each channel.
const music::Song& four_minute_song() {
    static const music::Song song = [] {
        music::Song made{.rate = song_rate, .channels = 2, .samples = {}};
        const auto frames = static_cast<std::size_t>(song_seconds * song_rate);
        made.samples.resize(frames * 2);
        for (std::size_t frame = 0; frame < frames; ++frame) {
            const double t = static_cast<double>(frame) / song_rate;
            const double level = 0.5 + 0.4 * std::sin(2.0 * std::numbers::pi * 0.5 * t);
            made.samples[frame * 2] =
                static_cast<float>(level * std::sin(2.0 * std::numbers::pi * 220.0 * t));
            made.samples[frame * 2 + 1] =
                static_cast<float>(level * std::sin(2.0 * std::numbers::pi * 331.0 * t));
        }
        return made;
    }();
    return song;
}

void waveform_of_a_four_minute_song(benchmark::State& state) {
    const music::Song& song = four_minute_song();
    for (auto _ : state) benchmark::DoNotOptimize(music::song_waveform(song));
    state.counters["buckets"] = static_cast<double>(music::song_waveform(song).low.size());
}
BENCHMARK(waveform_of_a_four_minute_song)->Unit(benchmark::kMillisecond);

// One row of the overlay: a range per pixel over the span shown (the whole song, or the demo's
// 30 s), as the overlay asks for each frame.
void ranges_for_a_row(benchmark::State& state) {
    const music::Waveform waveform = music::song_waveform(four_minute_song());
    const double span_ms = static_cast<double>(state.range(0));
    constexpr int pixels = 1920;
    for (auto _ : state) {
        for (int pixel = 0; pixel < pixels; ++pixel) {
            benchmark::DoNotOptimize(
                waveform.range(span_ms * pixel / pixels, span_ms * (pixel + 1) / pixels));
        }
    }
}
BENCHMARK(ranges_for_a_row)->Arg(30000)->Arg(240000)->Unit(benchmark::kMicrosecond);

// The same four minutes as ffmpeg writes them, decoded whole as the preview does at start.
class SongFiles {
public:
    SongFiles() {
        char folder[] = "/tmp/brelvik-music-bench-XXXXXX";
        if (::mkdtemp(folder) == nullptr) std::abort();
        folder_ = folder;
        for (const auto& [name, codec] :
             {std::pair{"music.ogg", "libvorbis"}, std::pair{"music.flac", "flac -sample_fmt s16"},
              std::pair{"music.wav", "pcm_s16le"}}) {
            const std::string command =
                "ffmpeg -nostdin -loglevel error -y -f lavfi -i "
                "'aevalsrc=exprs=0.5*sin(2*PI*220*t)|0.5*sin(2*PI*331*t):s=48000:d=240' -c:a " +
                std::string(codec) + " '" + (folder_ / name).string() + "'";
            if (std::system(command.c_str()) != 0) std::abort();
        }
    }
    ~SongFiles() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    std::filesystem::path path(const char* name) const { return folder_ / name; }

private:
    std::filesystem::path folder_;
};

const SongFiles& song_files() {
    static const SongFiles files;
    return files;
}

void decode(benchmark::State& state, const char* name) {
    const std::filesystem::path path = song_files().path(name);
    for (auto _ : state) benchmark::DoNotOptimize(music::read_song(path));
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
}
BENCHMARK_CAPTURE(decode, ogg_vorbis, "music.ogg")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decode, flac, "music.flac")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decode, wav, "music.wav")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
