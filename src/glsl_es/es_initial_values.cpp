// Working out uniform initialisers on the GL: a shader of consts, one pixel per component.
#include "glsl_es/es_initial_values.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>

#include "gl/player_functions.hpp"
#include "gl_toolkit/framebuffer.hpp"
#include "gl_toolkit/shader_program.hpp"
#include "gl_toolkit/uniform_info.hpp"

namespace brelvik::glsl_es {

namespace {

// A row of the program's active-uniform list, by the name its declaration gives.
struct DeclaredUniform {
    std::string name;  // as listed: "a", or "a[0]" for an array
    GLenum type = 0;
    GLint size = 0;
    bool array = false;
};

std::map<std::string, DeclaredUniform> active_uniforms(GLuint program) {
    std::map<std::string, DeclaredUniform> found;
    for (gl_toolkit::ActiveUniform& listed : gl_toolkit::query_active_uniforms(program)) {
        std::string declared = listed.name;
        const bool array = declared.ends_with("[0]");
        if (array) declared.resize(declared.size() - 3);
        found.emplace(std::move(declared),
                      DeclaredUniform{std::move(listed.name), listed.type, listed.size, array});
    }
    return found;
}

// A struct's members are listed as "s.member": such a uniform has no value of one type to set.
bool lists_members_of(const std::map<std::string, DeclaredUniform>& active,
                      const std::string& name) {
    return std::any_of(active.begin(), active.end(), [&](const auto& row) {
        return row.first.starts_with(name + ".") || row.first.starts_with(name + "[");
    });
}

// Where declaration K's pixels start: a presence flag, then each component of each element.
struct Slots {
    std::size_t first;
    DeclaredUniform uniform;
    UniformShape shape;
};

// "[index]", appended: a chain of + over temporaries draws a false -Wrestrict from GCC 12.
void append_index(std::string& text, const std::string& index) {
    text += '[';
    text += index;
    text += ']';
}

// GLSL of the bits of component n of brelvik_init_K, its components numbered element after element
// (a matrix's column after column); n is a GLSL int expression.
std::string component_bits(std::size_t k, const Slots& slots, const std::string& n) {
    const std::string components = std::to_string(slots.shape.components);
    std::string value = "brelvik_init_";
    value += std::to_string(k);
    if (slots.uniform.array) append_index(value, n + " / " + components);
    const std::string component = slots.uniform.array ? "(" + n + " % " + components + ")" : n;
    if (slots.shape.columns > 0) {
        const std::string rows = std::to_string(slots.shape.components / slots.shape.columns);
        append_index(value, component + " / " + rows);
        append_index(value, component + " % " + rows);
    } else if (slots.shape.components > 1) {
        append_index(value, component);
    }
    switch (slots.shape.kind) {
        case UniformShape::Kind::floating:
            return "floatBitsToUint(" + value + ")";
        case UniformShape::Kind::signed_integer:
            return "uint(" + value + ")";
        case UniformShape::Kind::unsigned_integer:
            return value;
        case UniformShape::Kind::boolean:
            return "(" + value + " ? 1u : 0u)";
    }
    return "0u";
}

// The evaluator's main: pixel n holds the four bytes of word n, lowest first. A declaration's
// components are indexed by the slot, not tested one by one: an array of thousands compiles fast.
std::string evaluator_main(const std::map<std::size_t, Slots>& declarations) {
    std::string main =
        "\n#undef main\nvoid main() {\n"
        "    int slot = int(gl_FragCoord.x) + 256 * int(gl_FragCoord.y);\n"
        "    uint bits = 0u;\n";
    for (const auto& [k, slots] : declarations) {
        const std::string flag = std::to_string(slots.first);
        const std::string words =
            std::to_string(slots.shape.components * static_cast<std::size_t>(slots.uniform.size));
        main += "#ifdef BRELVIK_INIT_" + std::to_string(k) + "\n";
        main += "    if (slot == " + flag + ") bits = 1u;\n";
        main += "    if (slot > " + flag + " && slot <= " + flag + " + " + words + ") {\n";
        main += "        int n = slot - " + flag + " - 1;\n";
        main += "        bits = " + component_bits(k, slots, "n") + ";\n    }\n";
        main += "#endif\n";
    }
    main +=
        "    brelvik_bits = vec4((uvec4(bits) >> uvec4(0u, 8u, 16u, 24u)) & 255u) / 255.0;\n"
        "}\n";
    return main;
}

// A triangle over the whole viewport, from the vertex numbers alone.
constexpr const char* covering_vertex_shader =
    "#version 300 es\n"
    "void main() {\n"
    "    vec2 corner = vec2(float((gl_VertexID & 1) << 2), float((gl_VertexID & 2) << 1));\n"
    "    gl_Position = vec4(corner - 1.0, 0.0, 1.0);\n"
    "}\n";

// The bindings and switches that the evaluation changes, put back as they were.
class SavedState {
public:
    SavedState() {
        gl::player_api.glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer_);
        gl::player_api.glGetIntegerv(GL_RENDERBUFFER_BINDING, &renderbuffer_);
        gl::player_api.glGetIntegerv(GL_CURRENT_PROGRAM, &program_);
        gl::player_api.glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertex_array_);
        gl::player_api.glGetIntegerv(GL_VIEWPORT, viewport_.data());
        dither_ = gl::player_api.glIsEnabled(GL_DITHER) == GL_TRUE;
    }
    ~SavedState() {
        gl::player_api.glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer_));
        gl::player_api.glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(renderbuffer_));
        gl::api.glUseProgram(static_cast<GLuint>(program_));
        gl::api.glBindVertexArray(static_cast<GLuint>(vertex_array_));
        gl::api.glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
        if (dither_) gl::api.glEnable(GL_DITHER);
    }
    SavedState(const SavedState&) = delete;
    SavedState& operator=(const SavedState&) = delete;

private:
    GLint framebuffer_ = 0;
    GLint renderbuffer_ = 0;
    GLint program_ = 0;
    GLint vertex_array_ = 0;
    std::array<GLint, 4> viewport_{};
    bool dither_ = false;
};

// Draws the program once over a width x height target and reads the pixels back.
std::optional<std::vector<std::uint8_t>> draw_and_read(GLuint program, GLsizei width,
                                                       GLsizei height) {
    const SavedState saved;
    std::optional<std::vector<std::uint8_t>> pixels;
    try {
        const gl_toolkit::Framebuffer target(width, height, 0);
        GLuint vertex_array = 0;
        gl::api.glGenVertexArrays(1, &vertex_array);
        gl::api.glBindVertexArray(vertex_array);
        gl::player_api.glDisable(GL_DITHER);
        target.bind();
        gl::api.glUseProgram(program);
        gl::api.glDrawArrays(GL_TRIANGLES, 0, 3);
        pixels.emplace(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
        gl::player_api.glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels->data());
        gl::api.glBindVertexArray(0);
        gl::player_api.glDeleteVertexArrays(1, &vertex_array);
    } catch (const std::runtime_error&) {
        // An incomplete framebuffer: the caller says that the values could not be worked out.
    }
    return pixels;
}

}  // namespace

std::variant<std::vector<UniformInitialiser>, InitialValuesError> evaluate_initial_values(
    GLuint program, const EsSource& source, std::string_view path) {
    std::vector<UniformInitialiser> values;
    if (source.initialised.empty()) return values;
    const std::map<std::string, DeclaredUniform> active = active_uniforms(program);
    std::map<std::size_t, Slots> declarations;
    std::size_t slot_count = 0;
    for (std::size_t k = 0; k < source.initialised.size(); ++k) {
        const EsInitialised& initialised = source.initialised[k];
        const std::string where = std::string(path) + ", line " + std::to_string(initialised.line) +
                                  ": the uniform " + initialised.name;
        const auto row = active.find(initialised.name);
        if (row == active.end()) {
            if (lists_members_of(active, initialised.name)) {
                return InitialValuesError{
                    where +
                    " is a structure, whose initial value the page cannot set: give "
                    "each member a uniform of its own"};
            }
            continue;  // left out by the preprocessor or the linker: nothing to set
        }
        const auto shape = shape_of(row->second.type);
        if (!shape) {
            return InitialValuesError{where +
                                      " is of a type whose initial value the page "
                                      "cannot set"};
        }
        declarations.emplace(k, Slots{slot_count, row->second, *shape});
        slot_count += 1 + static_cast<std::size_t>(shape->components * row->second.size);
    }
    if (declarations.empty()) return values;

    auto built = gl_toolkit::ShaderProgram::build(
        {covering_vertex_shader, source.evaluator + evaluator_main(declarations)},
        gl_toolkit::Dialect::es);
    if (auto* error = std::get_if<gl_toolkit::BuildError>(&built)) {
        return InitialValuesError{"cannot work out the initial values of the uniforms of " +
                                  std::string(path) + " for WebGL 2: " + error->text};
    }
    const GLsizei width = static_cast<GLsizei>(std::min<std::size_t>(slot_count, 256));
    const GLsizei height = static_cast<GLsizei>((slot_count + 255) / 256);
    const auto pixels =
        draw_and_read(std::get<gl_toolkit::ShaderProgram>(built).program(), width, height);
    if (!pixels) {
        return InitialValuesError{"cannot work out the initial values of the uniforms of " +
                                  std::string(path) + " for WebGL 2: no target to draw them into"};
    }
    const auto word = [&](std::size_t slot) {
        const std::uint8_t* bytes = pixels->data() + slot * 4;
        return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
               static_cast<std::uint32_t>(bytes[2]) << 16 |
               static_cast<std::uint32_t>(bytes[3]) << 24;
    };
    for (const auto& [k, slots] : declarations) {
        if (word(slots.first) != 1)
            continue;  // its declaration is in a part the preprocessor skips
        UniformInitialiser value{slots.uniform.name,
                                 slots.uniform.type,
                                 slots.uniform.size,
                                 {},
                                 source.initialised[k].line};
        const std::size_t words =
            static_cast<std::size_t>(slots.shape.components * slots.uniform.size);
        for (std::size_t n = 0; n < words; ++n) value.words.push_back(word(slots.first + 1 + n));
        values.push_back(std::move(value));
    }
    return values;
}

}  // namespace brelvik::glsl_es
