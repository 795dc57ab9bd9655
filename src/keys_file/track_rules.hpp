// Which uniforms a scene's tracks may drive: the one check that the build's table program, the
// tools, the page and the editor all make.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "keys_file/shader_uniforms.hpp"
#include "tavolune/scene_keys.hpp"

namespace brelvik::keys_file {

// What a scene's keys are held to, beside the file's own rules.
struct TrackRules {
    tavolune::KeysScene scene = tavolune::KeysScene::fractals;
    // The scene's fragment shader as refusals name it, and what it declares; no list where its
    // text could not be read (its own failure says why), and then only the names are checked.
    std::string shader_name;
    std::optional<std::vector<ShaderUniform>> uniforms;

    // The scene's rules with its shader's text, or without one.
    static TrackRules of(tavolune::KeysScene scene, const std::string* shader_text);
};

// Whether the scene writes the uniform itself after every frame: "ms", "width" and "height" in
// both; in the balls scene every vec3 and every float named "...unit" (the fractals' parameters
// among them). The fractals' five are the fractals' own tracks, not written over.
bool scene_writes(tavolune::KeysScene scene, std::string_view uniform, std::string_view type);

// The first track that the rules refuse (in the order of the tracks) and why, in the words a
// refusal line gives; nothing when every track may be driven.
struct TrackRefusal {
    std::size_t track = 0;
    std::string reason;
};
std::optional<TrackRefusal> refused_track(const tavolune::SceneKeys& keys, const TrackRules& rules);

// Why the rules refuse a track for the uniform, or nothing.
std::optional<std::string> refused_uniform(std::string_view uniform, const TrackRules& rules);

// The float uniforms that the shader declares, the scene does not write and no track drives yet,
// in the order of the text: what a maker may add a track for.
std::vector<std::string> free_uniforms(const tavolune::SceneKeys& keys, const TrackRules& rules);

}  // namespace brelvik::keys_file
