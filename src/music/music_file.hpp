// Where a project's music is: the one file named music.ogg, music.flac or music.wav beside the
// shaders.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace brelvik::music {

inline constexpr std::array<std::string_view, 3> music_file_names{"music.ogg", "music.flac",
                                                                  "music.wav"};

struct MusicFile {
    // The file, when the folder holds exactly one of the names.
    std::optional<std::filesystem::path> path;
    // Why there is none to play, when the folder holds more than one: which to keep is the
    // maker's choice, never a guess.
    std::optional<std::string> refusal;
};

// Looks in the folder for the names, without opening anything; none and no refusal for a folder
// without music.
MusicFile find_music_file(const std::filesystem::path& folder);

}  // namespace brelvik::music
