// The scenes' own writes and the shader's declarations, checked against a scene's tracks.
#include "keys_file/track_rules.hpp"

#include <algorithm>

#include "tavolune/fractals_keys.hpp"
#include "tavolune/shader_folder.hpp"

namespace brelvik::keys_file {

namespace {

using tavolune::KeysScene;

bool is_fractals_parameter(std::string_view uniform) {
    return std::find(tavolune::fractals_track_names.begin(), tavolune::fractals_track_names.end(),
                     uniform) != tavolune::fractals_track_names.end();
}

// Any scene other than balls is worded as the fractals scene.
const char* scene_words(KeysScene scene) {
    return scene == KeysScene::balls ? "the balls scene" : "the fractals scene";
}

}  // namespace

// Without shader text, uniforms stays empty, and refused_uniform then checks only the names that
// the scene writes, not declarations or types.
TrackRules TrackRules::of(KeysScene scene, const std::string* shader_text) {
    TrackRules rules;
    rules.scene = scene;
    rules.shader_name = std::string(scene == KeysScene::balls ? tavolune::balls_shader_name
                                                              : tavolune::fractals_shader_name);
    if (shader_text != nullptr) rules.uniforms = declared_uniforms(*shader_text);
    return rules;
}

bool scene_writes(KeysScene scene, std::string_view uniform, std::string_view type) {
    if (uniform == "ms" || uniform == "width" || uniform == "height") return true;
    if (scene != KeysScene::balls) return false;
    return type == "vec3" || uniform.find("unit") != std::string_view::npos;
}

// The checks run in order: the fractals' parameters pass first; then the names any scene writes,
// with no type, so the vec3 rule cannot apply yet; then the declaration, where the first one with
// the name counts.
std::optional<std::string> refused_uniform(std::string_view uniform, const TrackRules& rules) {
    const std::string what = "the track \"" + std::string(uniform) + "\" is for ";
    const std::string written =
        what + "a uniform that " + scene_words(rules.scene) + " writes itself after every frame";
    // The fractals' five are that scene's own, as in every keys file before tracks of any uniform.
    if (rules.scene == KeysScene::fractals && is_fractals_parameter(uniform)) return std::nullopt;
    if (scene_writes(rules.scene, uniform, "")) return written;
    if (!rules.uniforms) return std::nullopt;
    const auto found = std::find_if(rules.uniforms->begin(), rules.uniforms->end(),
                                    [&](const ShaderUniform& u) { return u.name == uniform; });
    if (found == rules.uniforms->end())
        return what + "a uniform that " + rules.shader_name + " does not declare";
    // Now the declared type applies: in the balls scene 'uniform vec3 glow;' is refused as written
    // by the scene, not as a wrong type.
    if (scene_writes(rules.scene, uniform, found->type)) return written;
    // In the fractals scene that same vec3 is refused here instead; so is 'uniform float w[4];',
    // which is worded as type float array.
    if (found->type != "float" || found->array) {
        return what + "a uniform of type " + found->type + (found->array ? " array" : "") +
               ", and a track drives a float";
    }
    return std::nullopt;
}

std::optional<TrackRefusal> refused_track(const tavolune::SceneKeys& keys,
                                          const TrackRules& rules) {
    // The loop stops at the first refusal; track is the index of that track in keys.tracks.
    for (std::size_t t = 0; t < keys.tracks.size(); ++t) {
        if (auto reason = refused_uniform(keys.tracks[t].uniform, rules))
            return TrackRefusal{t, std::move(*reason)};
    }
    return std::nullopt;
}

std::vector<std::string> free_uniforms(const tavolune::SceneKeys& keys, const TrackRules& rules) {
    std::vector<std::string> free;
    // Without the shader's declarations, no uniform is known to be free.
    if (!rules.uniforms) return free;
    for (const ShaderUniform& uniform : *rules.uniforms) {
        // An index below the track count means a track already drives the uniform; a name declared
        // twice is listed once.
        if (keys.index_of(uniform.name) < keys.tracks.size()) continue;
        if (std::find(free.begin(), free.end(), uniform.name) != free.end()) continue;
        // Written, non-float and array uniforms are refused and so left out; the fractals'
        // parameters are left out as well.
        if (refused_uniform(uniform.name, rules)) continue;
        if (rules.scene == KeysScene::fractals && is_fractals_parameter(uniform.name)) continue;
        free.push_back(uniform.name);
    }
    return free;
}

}  // namespace brelvik::keys_file
