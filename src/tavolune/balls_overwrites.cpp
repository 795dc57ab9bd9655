// Reading a fresh balls program's uniforms back and comparing them with what the scene writes.
#include "tavolune/balls_overwrites.hpp"

#include <array>
#include <cstdio>

#include "gl/player_functions.hpp"
#include "tavolune/shader_folder.hpp"

namespace brelvik::tavolune {

namespace {

// %g keeps the short form, so 1.3f prints as 1.3 rather than with its full float digits.
std::string number_text(float value) {
    char number[32];
    std::snprintf(number, sizeof number, "%g", static_cast<double>(value));
    return number;
}

}  // namespace

std::vector<OverwrittenUniform> overwritten_uniforms(const BallsScene& scene) {
    std::vector<OverwrittenUniform> found;
    const std::string shader(balls_shader_name);
    const std::string keys(balls_keys_name);
    for (const gl_toolkit::UniformInfo& row : scene.shader().uniforms()) {
        const std::span<const float> written = scene.written_values(row);
        // Rows the scene never writes are skipped, and so are rows without a location (-1), which
        // cannot be read back.
        if (written.empty() || row.location < 0) continue;
        // Room for a vec3 or a float, zeroed; only the first written.size() entries are compared.
        std::array<float, 4> now{};
        gl::player_api.glGetUniformfv(scene.shader().program(), row.location, now.data());
        bool same = true;
        // Exact equality: a shader value that differs from the written one only in its last digit
        // is still reported.
        for (std::size_t i = 0; i < written.size(); ++i) same = same && now[i] == written[i];
        if (same) continue;
        // written_values gives only 3 or 1 values, so the other branch is always a float named
        // "...unit".
        if (written.size() == 3) {
            found.push_back(
                {row.name, shader + ": the balls scene writes (" + number_text(written[0]) + ", " +
                               number_text(written[1]) + ", " + number_text(written[2]) +
                               ") to every vec3 uniform after every frame, so " + row.name +
                               " shows its own value on the first frame only: make it a const "
                               "vec3, or use float uniforms driven by tracks in " +
                               keys});
        } else {
            found.push_back(
                {row.name,
                 shader + ": the balls scene writes " + number_text(written[0]) + " to " +
                     row.name +
                     " (a float whose name holds \"unit\") after every frame, so it shows "
                     "its own value on the first frame only: make it a const float, or "
                     "rename it and drive it by a track in " +
                     keys});
        }
    }
    // Empty when every written uniform already holds the value the scene writes to it.
    return found;
}

}  // namespace brelvik::tavolune
