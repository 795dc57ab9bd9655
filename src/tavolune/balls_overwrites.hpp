// The balls scene's trap for a maker: uniforms it writes over after every frame by its naming
// rule, whose own value in the shader then shows on the first frame only.
#pragma once

#include <string>
#include <vector>

#include "tavolune/balls_scene.hpp"

namespace brelvik::tavolune {

struct OverwrittenUniform {
    std::string uniform;
    // One line for the maker: what the scene writes, and what to do instead.
    std::string note;
    bool operator==(const OverwrittenUniform&) const = default;
};

// The uniforms of the scene's program, read as it stands now (before its first frame, its initial
// values), that hold other values than the scene writes to them after every frame: a vec3 other
// than (1, 1, 1.3), a float "...unit" other than its row's. The shipped shader gives each of its
// own exactly what the scene writes, and has none. In the order of the uniform table.
std::vector<OverwrittenUniform> overwritten_uniforms(const BallsScene& scene);

}  // namespace brelvik::tavolune
