// The rules across the stages' initial values.
#include "glsl_es/stage_initial_values.hpp"

#include <cmath>
#include <cstring>

namespace brelvik::glsl_es {

namespace {

// A copy, not std::bit_cast: emscripten's library has none.
float as_float(std::uint32_t word) {
    // The bits are copied, so a word holding a NaN or an infinity gives that value.
    float value = 0.0f;
    std::memcpy(&value, &word, sizeof value);
    return value;
}

bool is_floating(const UniformInitialiser& value) {
    const auto shape = shape_of(value.type);
    return shape && shape->kind == UniformShape::Kind::floating;
}

bool same_values(const UniformInitialiser& a, const UniformInitialiser& b) {
    if (a.type != b.type || a.count != b.count || a.words.size() != b.words.size()) return false;
    // Other types compare bit for bit.
    if (!is_floating(a)) return a.words == b.words;
    // Floats compare as floats: 0.0 and -0.0 match though their words differ, and a NaN never
    // matches, even with the same bits.
    for (std::size_t i = 0; i < a.words.size(); ++i) {
        if (as_float(a.words[i]) != as_float(b.words[i])) return false;
    }
    return true;
}

// "w" for the array "w[0]".
std::string declared_name(const std::string& name) {
    // Only a trailing "[0]" is cut; other names stay as they are.
    return name.ends_with("[0]") ? name.substr(0, name.size() - 3) : name;
}

std::string where(const StageInitialValues& stage, const UniformInitialiser& value) {
    return std::string(stage.path) + ", line " + std::to_string(value.line);
}

}  // namespace

std::optional<std::string> cross_stage_refusal(const StageInitialValues& vertex,
                                               const StageInitialValues& fragment) {
    // A mismatch of language is refused before any value is compared.
    if (vertex.source.written_as_es != fragment.source.written_as_es)
        return "all shaders must use same shading language version";
    // Every pair with the same name is checked, and the first differing pair in the vertex stage's
    // order is the one reported.
    for (const UniformInitialiser& in_vertex : vertex.values) {
        for (const UniformInitialiser& in_fragment : fragment.values) {
            if (in_vertex.name != in_fragment.name || same_values(in_vertex, in_fragment)) continue;
            return "initializers for uniform `" + declared_name(in_vertex.name) +
                   "' have differing values: " + where(vertex, in_vertex) + ", and " +
                   where(fragment, in_fragment);
        }
    }
    return std::nullopt;
}

std::vector<std::string> non_finite_notes(const StageInitialValues& stage) {
    std::vector<std::string> notes;
    for (const UniformInitialiser& value : stage.values) {
        if (!is_floating(value)) continue;
        bool nan = false;
        bool infinite = false;
        for (const std::uint32_t word : value.words) {
            // Any NaN among the words names the value NaN, even when it also holds an infinity.
            nan = nan || std::isnan(as_float(word));
            infinite = infinite || std::isinf(as_float(word));
        }
        if (!nan && !infinite) continue;
        notes.push_back(where(stage, value) + ": the initial value of " +
                        declared_name(value.name) + " is " + (nan ? "NaN" : "infinite") +
                        ", as the browser's GL computes it");
    }
    return notes;
}

}  // namespace brelvik::glsl_es
