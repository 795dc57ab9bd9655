// Decoding through libsndfile from a descriptor that is known to be a regular file.
#include "music/song_file.hpp"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace brelvik::music {

namespace {

struct SoundFileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};

// Channels that SDL's audio can play, and rates a music file is seen with.
constexpr int most_channels = 8;
constexpr int lowest_rate = 8000;
constexpr int highest_rate = 384000;
// Frames decoded per call.
constexpr sf_count_t block_frames = 65536;

}  // namespace

std::variant<Song, std::string> read_song(const std::filesystem::path& path) {
    const std::string named = "the music file " + path.string();
    // Not blocking: a FIFO under the name would otherwise wait for a writer.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return named + " cannot be read: " + std::strerror(errno);
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return named + " is not a regular file";
    }
    SF_INFO info{};
    // libsndfile closes the descriptor with the file, and on a failed open too.
    std::unique_ptr<SNDFILE, SoundFileCloser> file(
        sf_open_fd(descriptor, SFM_READ, &info, SF_TRUE));
    if (!file) return named + " is not audio that can be read: " + sf_strerror(nullptr);
    if (info.channels < 1 || info.channels > most_channels) {
        return named + " has " + std::to_string(info.channels) + " channels; at most " +
               std::to_string(most_channels) + " play";
    }
    if (info.samplerate < lowest_rate || info.samplerate > highest_rate) {
        return named + " has a rate of " + std::to_string(info.samplerate) + " Hz, outside " +
               std::to_string(lowest_rate) + " to " + std::to_string(highest_rate);
    }
    // A float file is taken as it is; the rest arrive in [-1, 1].
    sf_command(file.get(), SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
    Song song{.rate = info.samplerate, .channels = info.channels, .samples = {}};
    const auto most_frames = static_cast<sf_count_t>(longest_song_ms / 1000.0 * info.samplerate);
    const auto too_long = [&] {
        return named + " lasts more than " +
               std::to_string(static_cast<int>(longest_song_ms / 60000)) +
               " minutes, longer than a song for a demo";
    };
    if (info.frames > most_frames && info.frames != SF_COUNT_MAX) return too_long();
    // Decoded straight into the song where its length is known, so a song's worth of floats is
    // made once.
    const auto channels = static_cast<std::int64_t>(info.channels);
    const bool length_known = info.frames > 0 && info.frames != SF_COUNT_MAX;
    song.samples.resize(static_cast<std::size_t>((length_known ? info.frames : 0) * channels));
    std::vector<float> beyond(static_cast<std::size_t>(block_frames * channels));
    std::int64_t frames = 0;
    for (;;) {
        const std::int64_t room = song.frames() - frames;
        float* into = room > 0 ? song.samples.data() + frames * channels : beyond.data();
        const sf_count_t read = sf_readf_float(
            file.get(), into, room > 0 ? std::min(room, block_frames) : block_frames);
        if (read <= 0) break;
        if (room <= 0)
            song.samples.insert(song.samples.end(), beyond.begin(),
                                beyond.begin() + read * channels);
        frames += read;
        if (frames > most_frames) return too_long();
    }
    song.samples.resize(static_cast<std::size_t>(frames * channels));
    // A damaged stream stops the reading early and says so here.
    if (sf_error(file.get()) != SF_ERR_NO_ERROR)
        return named + " is damaged: " + sf_strerror(file.get());
    if (song.samples.empty()) return named + " holds no sound";
    return song;
}

}  // namespace brelvik::music
