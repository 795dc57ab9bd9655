// Both scenes' keys as a tool reads them from a shader folder, before it draws anything.
#pragma once

#include <string>
#include <variant>

#include "tavolune/scene_keys.hpp"
#include "tavolune/shader_folder.hpp"

namespace brelvik::keys_file {

struct DemoKeys {
    tavolune::SceneKeys fractals = tavolune::SceneKeys::built_in(tavolune::KeysScene::fractals);
    tavolune::SceneKeys balls = tavolune::SceneKeys::built_in(tavolune::KeysScene::balls);
    bool operator==(const DemoKeys&) const = default;

    // The folder's keys of both scenes, fractals first, or the one line that refuses the first
    // file that breaks a rule.
    static std::variant<DemoKeys, std::string> read(const tavolune::ShaderFolder& folder);
};

}  // namespace brelvik::keys_file
