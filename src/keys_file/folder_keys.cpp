// The keys of a shader folder, as the tools read them: apart from the parser, which the build's
// table program uses alone.
#include <filesystem>

#include "keys_file/keys_file.hpp"

namespace brelvik::keys_file {

namespace {

// Any scene other than balls gets the fractals' keys file name.
std::string_view keys_name_of(tavolune::KeysScene scene) {
    return scene == tavolune::KeysScene::balls ? tavolune::balls_keys_name
                                               : tavolune::fractals_keys_name;
}

}  // namespace

// Reads the scene's own shader; a shader that cannot be read passes a null text to TrackRules::of,
// so the rules are built without its source.
TrackRules folder_rules(const tavolune::ShaderFolder& folder, tavolune::KeysScene scene) {
    const import_utils::LoadedText shader =
        folder.read(scene == tavolune::KeysScene::balls ? tavolune::balls_shader_name
                                                        : tavolune::fractals_shader_name);
    return TrackRules::of(scene, std::get_if<std::string>(&shader));
}

std::variant<tavolune::SceneKeys, std::string> read_keys(const tavolune::ShaderFolder& folder,
                                                         tavolune::KeysScene scene) {
    const std::string path = folder.path_of(keys_name_of(scene));
    std::error_code ignored;
    // symlink_status does not follow links, so a dangling link still counts as a file and its read
    // failure is reported; only a path with nothing at it gives the scene's built-in keys.
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, ignored)))
        return tavolune::SceneKeys::built_in(scene);
    return keys_of_text(path, folder.read(keys_name_of(scene)), folder_rules(folder, scene));
}

// The fractals scene's keys, for callers that name no scene.
std::variant<tavolune::SceneKeys, std::string> read_keys(const tavolune::ShaderFolder& folder) {
    return read_keys(folder, tavolune::KeysScene::fractals);
}

}  // namespace brelvik::keys_file
