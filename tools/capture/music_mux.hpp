// The maker's music muxed into a captured video (--music): the song cut to the video's frames,
// encoded as AAC beside the frames copied as they are.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "capture/capture_options.hpp"
#include "recording/output_lock.hpp"
#include "music/song.hpp"
#include "tavolune/shader_folder.hpp"

namespace brelvik::capture {

using recording::OutputLock;

class MusicMux {
public:
    // Reads the shader folder's music and holds the video's name, before anything renders: no
    // music file, a damaged one, ffmpeg missing or a video that may not be replaced is one line,
    // thrown. The frames are then to go into a video of ours under a temporary name.
    MusicMux(const CaptureOptions& options, const tavolune::ShaderFolder& shaders);
    // Removes the temporary video, and the partial file unless the video took its name.
    ~MusicMux();
    MusicMux(const MusicMux&) = delete;
    MusicMux& operator=(const MusicMux&) = delete;

    // The options for the frames alone, into the temporary video.
    const CaptureOptions& video_options() const { return video_options_; }
    // Once the temporary video is whole: the music from the first frame's time, as long as the
    // frames last, muxed with them into the asked file, which takes its name only when ffprobe
    // finds every frame and the sound in it. Throws with one line.
    void finish();
    std::uintmax_t bytes_written() const { return bytes_; }

private:
    CaptureOptions options_;
    CaptureOptions video_options_;
    music::Song song_;
    std::string ffmpeg_;
    std::string ffprobe_;
    std::string target_;
    std::string partial_;
    std::optional<OutputLock> lock_;
    bool named_ = false;
    std::uintmax_t bytes_ = 0;
};

}  // namespace brelvik::capture
