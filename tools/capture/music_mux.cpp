// The second pass over a captured video that adds the music: ffmpeg copies the frames and encodes
// the sound fed to it, cut by the frame grid, so sound and picture meet to the frame.
#include "capture/music_mux.hpp"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "recording/child_program.hpp"
#include "recording/frame_schedule.hpp"
#include "capture/frame_sink.hpp"
#include "recording/mp4_video.hpp"
#include "recording/stop_request.hpp"
#include "file_writing/file_writing.hpp"
#include "music/music_file.hpp"
#include "music/song_file.hpp"
#include "picture_files/png_file.hpp"

namespace brelvik::capture {

using namespace recording;

namespace {

using namespace std::chrono_literals;

// Copying the frames and encoding a song's stretch is quick; past this ffmpeg hangs.
constexpr auto mux_limit = 10min;
// ffprobe only counts the packets of a finished file, so its wait in finish() is capped well below
// ffmpeg's.
constexpr auto mux_probe_limit = 2min;
// AAC at the rate every player takes; the song is resampled to it where its own differs.
constexpr int muxed_rate = 48000;
// Passed to ffmpeg with -b:a as the AAC bitrate.
constexpr const char* muxed_bitrate = "256k";

}  // namespace

// video_options_ starts as a copy of the asked options; only its output path, overwrite and music
// fields change, at the end.
MusicMux::MusicMux(const CaptureOptions& options, const tavolune::ShaderFolder& shaders)
    : options_(options), video_options_(options) {
    const music::MusicFile file = music::find_music_file(shaders.path());
    // A music file that was found but refused stops the capture before the case of no file at all
    // is checked.
    if (file.refusal) throw std::runtime_error("--music: " + *file.refusal);
    if (!file.path) {
        throw std::runtime_error("--music: " + shaders.path().string() +
                                 " holds no music.ogg, music.flac or music.wav");
    }
    // read_song gives either the Song or a refusal string, which is thrown as it is.
    auto read = music::read_song(*file.path);
    if (auto* refusal = std::get_if<std::string>(&read)) throw std::runtime_error(*refusal);
    song_ = std::get<music::Song>(std::move(read));
    ffmpeg_ = required_program("ffmpeg");
    ffprobe_ = required_program("ffprobe");
    // target_ is where the asked path leads; the partial beside it is that name with .partial.mp4
    // appended, e.g. clip.mp4 becomes clip.mp4.partial.mp4, and finish() has ffmpeg write there.
    target_ =
        file_writing::writable_file_target(options.out_path, picture_files::capture_never_replaces);
    refuse_replacing(target_, options.out_path, options.overwrite);
    partial_ = target_ + ".partial.mp4";
    lock_.emplace(OutputLock::of_file(partial_, options.out_path));
    // The frames' own video beside the asked one, under a name no one else had: made here, it is
    // ours to replace with the whole video once encoded.
    const std::filesystem::path target(target_);
    // Made in the target's folder, or in the current one when the path has none, under a hidden
    // name starting .clip.mp4.frames- for clip.mp4; only the path is wanted, so the descriptor is
    // closed at once.
    const file_writing::NewFile frames = file_writing::create_new_file(
        target.parent_path().empty() ? "." : target.parent_path().string(),
        "." + target.filename().string() + ".frames-");
    ::close(frames.descriptor);
    video_options_.out_path = frames.path;
    // The file already exists, empty, so the frames' pass must be allowed to replace it, and that
    // pass asks for no music of its own.
    video_options_.overwrite = true;
    video_options_.music = false;
}

MusicMux::~MusicMux() {
    // The frames' video and the name beside it with .partial.mp4 appended are removed whether or
    // not finish() ran.
    std::remove(video_options_.out_path.c_str());
    std::remove((video_options_.out_path + ".partial.mp4").c_str());
    // Until finish() has named it, the muxed partial is removed, so a failed or interrupted mux
    // leaves nothing beside the asked name.
    if (!named_ && lock_) std::remove(partial_.c_str());
}

void MusicMux::finish() {
    // The same range as the frames' pass, so frame_count is the number of video packets the muxed
    // file must hold.
    const FrameSpan frames = frames_of_range(options_.from_ms, options_.to_ms, options_.fps);
    const std::int64_t frame_count = frames.count();
    // The grid's own times, not the whole milliseconds the frames show: n frames last n / fps.
    const double start_ms = static_cast<double>(frames.first) * 1000.0 / options_.fps;
    // The sound's length in sample frames: 300 frames at 60 fps with a 44100 Hz song give 300 *
    // 44100 / 60 = 220500, five seconds.
    const auto song_frames =
        static_cast<std::int64_t>(std::llround(frame_count * song_.rate / options_.fps));
    const std::vector<float> clip = music::song_clip(song_, start_ms, song_frames);
    char fps[32];
    std::snprintf(fps, sizeof fps, "%.6g", options_.fps);
    // Input 0 is the frames' video, copied; input 1 is the clip as raw little-endian floats on
    // standard input at the song's rate and channel count, encoded as AAC at 48000 Hz; -y lets
    // ffmpeg write over the partial the lock already holds.
    ChildProgram mux({ffmpeg_,
                      "-nostdin",
                      "-hide_banner",
                      "-loglevel",
                      "error",
                      "-y",
                      "-i",
                      video_options_.out_path,
                      "-f",
                      "f32le",
                      "-ar",
                      std::to_string(song_.rate),
                      "-ac",
                      std::to_string(song_.channels),
                      "-i",
                      "pipe:0",
                      "-map",
                      "0:v:0",
                      "-map",
                      "1:a:0",
                      "-c:v",
                      "copy",
                      "-c:a",
                      "aac",
                      "-b:a",
                      muxed_bitrate,
                      "-ar",
                      std::to_string(muxed_rate),
                      "-movflags",
                      "+faststart",
                      "-f",
                      "mp4",
                      lock_->held_path()},
                     {.feed_input = true, .keep_errors = true});
    // A failed write means ffmpeg stopped reading; its own error line, not the write's exception,
    // becomes the complaint.
    bool fed = true;
    try {
        file_writing::write_all(mux.input(), reinterpret_cast<const std::uint8_t*>(clip.data()),
                                clip.size() * sizeof(float), "ffmpeg");
    } catch (const std::exception&) {
        // ffmpeg went away: its own complaint says why.
        fed = false;
    }
    // Closing the input marks the end of the sound; waiting before it would leave ffmpeg waiting
    // for more until the limit.
    mux.close_input();
    int status = mux.wait(mux_limit);
    // ffmpeg exiting cleanly after refusing part of the sound is still a failure, since the sound
    // would be cut short.
    if (!fed && status == 0) status = -1;
    const std::string complaint = mux.last_error_line();
    if (status != 0) {
        throw std::runtime_error("ffmpeg failed to mux the music into " + options_.out_path +
                                 (complaint.empty() ? "" : ": " + complaint));
    }
    // Prints each stream's packet count as one line of codec type and count, e.g. video,300.
    ChildProgram probe({ffprobe_, "-v", "error", "-count_packets", "-show_entries",
                        "stream=codec_type,nb_read_packets", "-of", "csv=p=0", lock_->held_path()},
                       {.read_output = true, .keep_errors = true});
    const int probe_status = probe.wait(mux_probe_limit);
    std::istringstream lines(probe.output());
    std::int64_t video_packets = -1;
    std::int64_t audio_packets = -1;
    for (std::string line; std::getline(lines, line);) {
        const auto comma = line.find(',');
        if (comma == std::string::npos) continue;
        // Any line not starting with video is taken as the audio count; a later line of a kind
        // replaces an earlier one.
        const std::int64_t count = std::atoll(line.c_str() + comma + 1);
        (line.starts_with("video") ? video_packets : audio_packets) = count;
    }
    // Accepted only when ffprobe succeeded, the video holds exactly frame_count packets and some
    // sound exists; with no ffprobe error line the reason is built from the counts, e.g. the file
    // holds 298 frames of the 300 and its sound.
    if (probe_status != 0 || video_packets != frame_count || audio_packets <= 0) {
        std::string reason = probe.last_error_line();
        if (reason.empty()) {
            reason = "the file holds " + std::to_string(std::max<std::int64_t>(video_packets, 0)) +
                     " frames of the " + std::to_string(frame_count) + " and " +
                     (audio_packets > 0 ? "its sound" : "no sound");
        }
        throw std::runtime_error("ffmpeg did not finish " + options_.out_path + ": " + reason);
    }
    stop_if_requested();
    // Only now does the partial take the asked name; named_ then keeps the destructor from
    // removing it.
    lock_->name_as(partial_, target_, options_.out_path, picture_files::capture_never_replaces);
    named_ = true;
    std::error_code ignored;
    bytes_ = std::filesystem::file_size(target_, ignored);
}

}  // namespace brelvik::capture
