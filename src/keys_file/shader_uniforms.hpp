// The uniforms that a shader's text declares, read from the source alone, as the build's table
// program and the tools both need them before (or without) any GL.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace brelvik::keys_file {

struct ShaderUniform {
    std::string name;
    std::string type;    // "float", "vec3", ...: the word before the name, precision left out
    bool array = false;  // declared with brackets
    bool operator==(const ShaderUniform&) const = default;
};

// Every declarator of every "uniform TYPE a, b[2] = x;" outside comments and directives, in the
// order of the text; the members of a uniform block are left out (a track cannot drive them).
// What does not parse as such a declaration is skipped, for the compiler to name.
std::vector<ShaderUniform> declared_uniforms(std::string_view glsl);

}  // namespace brelvik::keys_file
