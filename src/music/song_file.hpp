// Reading a music file (Ogg Vorbis, FLAC, WAV) whole into a song, with Debian's libsndfile.
#pragma once

#include <filesystem>
#include <string>
#include <variant>

#include "music/song.hpp"

namespace brelvik::music {

// Longer songs are refused: decoded whole as floats, an hour of 48 kHz stereo would take 1.4 GB.
inline constexpr double longest_song_ms = 20.0 * 60.0 * 1000.0;

// The song, or one line saying why the file gives none (naming it): missing, not a regular file
// (a FIFO is never waited on), not audio that libsndfile reads, damaged, empty or too long.
std::variant<Song, std::string> read_song(const std::filesystem::path& path);

}  // namespace brelvik::music
