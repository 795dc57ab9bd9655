// Finding the music beside the shaders.
#include "music/music_file.hpp"

#include <system_error>
#include <vector>

namespace brelvik::music {

MusicFile find_music_file(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> found;
    for (const std::string_view name : music_file_names) {
        std::error_code error;
        const std::filesystem::path path = folder / name;
        // A link or anything else standing under the name counts: reading it says what is wrong.
        if (std::filesystem::symlink_status(path, error).type() !=
            std::filesystem::file_type::not_found) {
            found.push_back(path);
        }
    }
    if (found.empty()) return {};
    if (found.size() == 1) return {.path = found.front(), .refusal = std::nullopt};
    std::string names;
    for (std::size_t i = 0; i < found.size(); ++i) {
        if (i > 0) names += i + 1 == found.size() ? " and " : ", ";
        names += found[i].filename().string();
    }
    return {.path = std::nullopt,
            .refusal = folder.string() + " holds " + names + "; keep one music file there"};
}

}  // namespace brelvik::music
