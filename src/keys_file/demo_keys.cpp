// Both scenes' keys of a folder, each by the rules of its own shader.
#include "keys_file/demo_keys.hpp"

#include "keys_file/keys_file.hpp"

namespace brelvik::keys_file {

std::variant<DemoKeys, std::string> DemoKeys::read(const tavolune::ShaderFolder& folder) {
    DemoKeys keys;
    auto fractals = read_keys(folder, tavolune::KeysScene::fractals);
    if (auto* refusal = std::get_if<std::string>(&fractals)) return std::move(*refusal);
    auto balls = read_keys(folder, tavolune::KeysScene::balls);
    if (auto* refusal = std::get_if<std::string>(&balls)) return std::move(*refusal);
    keys.fractals = std::get<tavolune::SceneKeys>(std::move(fractals));
    keys.balls = std::get<tavolune::SceneKeys>(std::move(balls));
    return keys;
}

}  // namespace brelvik::keys_file
