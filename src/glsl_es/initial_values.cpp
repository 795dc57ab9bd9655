// Reading a desktop program's uniforms back, and writing the values kept.
#include "glsl_es/initial_values.hpp"

#include <array>
#include <cstring>
#include <string>

#include "gl/player_functions.hpp"
#include "gl_toolkit/nul_terminated.hpp"
#include "gl_toolkit/uniform_info.hpp"

namespace brelvik::glsl_es {

namespace {

// One element's words, read as the kind that GL holds it in: a bool as an int, 0 or 1.
void read_element(GLuint program, GLint location, const UniformShape& shape,
                  std::vector<std::uint32_t>& words) {
    // Room for the largest type, a mat4.
    std::array<std::uint32_t, 16> element{};
    switch (shape.kind) {
        case UniformShape::Kind::floating: {
            std::array<GLfloat, 16> values{};
            gl::player_api.glGetUniformfv(program, location, values.data());
            std::memcpy(element.data(), values.data(), sizeof values);
            break;
        }
        case UniformShape::Kind::signed_integer:
        case UniformShape::Kind::boolean: {
            std::array<GLint, 16> values{};
            gl::player_api.glGetUniformiv(program, location, values.data());
            std::memcpy(element.data(), values.data(), sizeof values);
            break;
        }
        case UniformShape::Kind::unsigned_integer:
            gl::player_api.glGetUniformuiv(program, location, element.data());
            break;
    }
    words.insert(words.end(), element.begin(), element.begin() + shape.components);
}

}  // namespace

InitialValues InitialValues::read_back(GLuint program) {
    std::vector<UniformInitialiser> values;
    for (const gl_toolkit::ActiveUniform& row : gl_toolkit::query_active_uniforms(program)) {
        const auto shape = shape_of(row.type);
        if (!shape || row.location < 0 || row.size < 1) continue;
        UniformInitialiser value{row.name, row.type, row.size, {}};
        // An array's elements each have a location of their own, not always the first's plus n.
        const bool array = row.name.ends_with("[0]");
        const std::string stem = array ? row.name.substr(0, row.name.size() - 3) : row.name;
        for (GLint element = 0; element < row.size; ++element) {
            GLint location = row.location;
            if (element > 0) {
                const std::string name =
                    gl_toolkit::to_nul_terminated(stem + "[" + std::to_string(element) + "]");
                location = gl::api.glGetUniformLocation(program, name.c_str());
            }
            read_element(program, location, *shape, value.words);
        }
        values.push_back(std::move(value));
    }
    return InitialValues(std::move(values));
}

void InitialValues::restore(GLuint program) const { set_initial_values(program, values_); }

}  // namespace brelvik::glsl_es
