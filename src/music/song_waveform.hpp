// The waveform drawn under the keys, derived from a song.
#pragma once

#include "music/song.hpp"
#include "music/waveform.hpp"

namespace brelvik::music {

// Short enough that a zoomed view still shows the shape of a beat, long enough that a 4-minute
// song is 120 000 buckets.
inline constexpr double default_bucket_ms = 2.0;

// The lowest and highest sample of every bucket_ms of the song, over all its channels, held to
// [-1, 1]; the last bucket may be partly past the song's end. Empty for an empty song.
Waveform song_waveform(const Song& song, double bucket_ms = default_bucket_ms);

}  // namespace brelvik::music
