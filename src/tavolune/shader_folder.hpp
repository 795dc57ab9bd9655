// The shader folder: its three files, which scene uses which, and reading their texts.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include "import_utils/file_loader.hpp"

namespace brelvik::tavolune {

// Where the demo reads its shaders, relative to the working directory.
inline constexpr std::string_view demo_shader_folder = "./src/tavolune/shaders";
inline constexpr std::string_view fractals_shader_name = "tav-fractals.frag";
inline constexpr std::string_view balls_shader_name = "tav-balls.frag";
inline constexpr std::string_view vertex_shader_name = "triangle.vert";
// The fractals' keys: built into the demo, read from the folder by the tools.
inline constexpr std::string_view fractals_keys_name = "tav-fractals.keys";
// The balls' keys, beside their shader: the maker's own tracks, none unless a file gives them.
inline constexpr std::string_view balls_keys_name = "tav-balls.keys";
inline constexpr std::string_view fractals_shader_path = "./src/tavolune/shaders/tav-fractals.frag";
inline constexpr std::string_view balls_shader_path = "./src/tavolune/shaders/tav-balls.frag";
inline constexpr std::string_view vertex_shader_path = "./src/tavolune/shaders/triangle.vert";

// Which of the two scenes something concerns, fractals first as the demo builds them.
struct SceneSet {
    bool fractals = false;
    bool balls = false;
    bool operator==(const SceneSet&) const = default;
    bool empty() const { return !fractals && !balls; }
    SceneSet operator|(SceneSet other) const {
        return {fractals || other.fractals, balls || other.balls};
    }
    SceneSet operator&(SceneSet other) const {
        return {fractals && other.fractals, balls && other.balls};
    }
    // The scenes of this set that are not in the other.
    SceneSet operator-(SceneSet other) const {
        return {fractals && !other.fractals, balls && !other.balls};
    }
};

class ShaderFolder {
public:
    explicit ShaderFolder(std::filesystem::path folder) : folder_(std::move(folder)) {}
    // The demo's own folder, relative to the working directory.
    static ShaderFolder of_demo() { return ShaderFolder(std::string(demo_shader_folder)); }

    const std::filesystem::path& path() const { return folder_; }
    // The three files, fractals first, the shared vertex shader last.
    static const std::array<std::string, 3>& file_names();
    // The scenes whose program is built from the file; none for a file that is not a shader of
    // theirs (an editor's swap or backup file, for instance).
    static SceneSet scenes_using(std::string_view file_name);

    // The file's path as messages give it: for the demo's folder, the demo's own path.
    std::string path_of(std::string_view file_name) const;
    // The file's text, read once, by the demo's UTF-8 rule, never blocking on what is not a
    // regular file.
    import_utils::LoadedText read(std::string_view file_name) const;

private:
    std::filesystem::path folder_;
};

}  // namespace brelvik::tavolune
