// A player's program keeps what its uniforms held after the link and puts it back; a scene resets.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "gl/player_functions.hpp"
#include "glsl_es/initial_values.hpp"
#include "import_utils/file_loader.hpp"
#include "support/fixture_shaders.hpp"
#include "support/gl_context.hpp"
#include "support/recording_gl.hpp"
#include "tavolune/balls_scene.hpp"
#include "tavolune/fractals_scene.hpp"
#include "tavolune/scene_program.hpp"

namespace brelvik::tavolune {
namespace {

using gl_toolkit::Dialect;
using gl_toolkit::ShaderProgram;
using Kind = glsl_es::UniformShape::Kind;
using Words = std::vector<std::uint32_t>;

// Sets the working directory to the source tree, so shipped shaders load by their relative paths.
class InitialStateTest : public testing::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        std::filesystem::current_path(BRELVIK_SOURCE_DIR);
    }
};

std::string shipped(std::string_view name) {
    // Loads a shader by name from the demo's own shader folder.
    return import_utils::load_shader_source(ShaderFolder::of_demo().path_of(name));
}

// Builds the given fragment shader with the shipped vertex shader in the chosen dialect. On
// failure it records a test failure and returns a minimal directly built program, so the caller
// still gets a ShaderProgram and its own asserts decide what happens next.
ShaderProgram build_for(Dialect dialect, const std::string& fragment) {
    auto built = try_build_scene_program(ShaderFolder("fixture"), "fixture.frag", fragment,
                                         shipped(vertex_shader_name), dialect);
    if (auto* error = std::get_if<SceneProgramError>(&built)) {
        ADD_FAILURE() << error->description;
        return testing::build_program(
            "#version 330\nout vec4 c;\nvoid main() { c = vec4(0.0); }\n");
    }
    // Moves the program out of the variant rather than copying it.
    return std::move(std::get<ShaderProgram>(built));
}

// Values are compared as bit patterns, so a comparison is exact to the bit rather than by float
// equality.
Words floats(std::initializer_list<float> values) {
    Words words;
    for (const float value : values) words.push_back(std::bit_cast<std::uint32_t>(value));
    return words;
}

// Values are taken as 64-bit so that both -7 and 4000000000 fit. The cast then keeps the low 32
// bits, turning -7 into the two's complement word 0xFFFFFFF9 and leaving 4000000000 unchanged.
Words ints(std::initializer_list<std::int64_t> values) {
    Words words;
    for (const std::int64_t value : values) words.push_back(static_cast<std::uint32_t>(value));
    return words;
}

// What the elements hold, one after the other, each read as the kind GL holds it in.
Words held(GLuint program, const std::vector<std::string>& elements, Kind kind, int components) {
    // The location is looked up per element name, so an array's elements are read one by one.
    Words words;
    for (const std::string& element : elements) {
        const GLint location = gl::api.glGetUniformLocation(program, element.c_str());
        EXPECT_GE(location, 0) << element;
        // Sixteen words hold the largest type, mat4, and start at zero so the unread components
        // are zero.
        std::array<std::uint32_t, 16> values{};
        // Floats and signed ints are read through arrays of their own GL type and then copied word
        // for word. Unsigned ints are read straight into the words, and booleans take the signed
        // path, reading back as 0 or 1.
        if (kind == Kind::floating) {
            std::array<GLfloat, 16> read{};
            gl::player_api.glGetUniformfv(program, location, read.data());
            std::memcpy(values.data(), read.data(), sizeof values);
        } else if (kind == Kind::unsigned_integer) {
            gl::player_api.glGetUniformuiv(program, location, values.data());
        } else {
            std::array<GLint, 16> read{};
            gl::player_api.glGetUniformiv(program, location, read.data());
            std::memcpy(values.data(), read.data(), sizeof values);
        }
        // Only the first components words of each element are kept, so the elements of an array
        // follow one another, as in expected.
        words.insert(words.end(), values.begin(), values.begin() + components);
    }
    return words;
}

// Every type whose value a uniform can be given, and arrays of them: read back on the desktop and
// worked out for WebGL 2, kept, overwritten, then put back, bit for bit.
TEST_F(InitialStateTest, EveryTypeIsKeptAndRestoredInBothDialects) {
    struct Case {
        const char* declaration;  // of the uniform u
        const char* use;          // a float expression that keeps it active
        GLenum type;
        int components;
        std::vector<std::string> elements;
        Words expected;
    };
    // An array uniform is read element by element through the names u[0], u[1] and u[2].
    const std::vector<std::string> single = {"u"};
    const std::vector<std::string> three = {"u[0]", "u[1]", "u[2]"};
    const Case cases[] = {
        {"float u = 2.5;", "u", GL_FLOAT, 1, single, floats({2.5f})},
        {"vec2 u = vec2(0.5, -1.0);", "u.x + u.y", GL_FLOAT_VEC2, 2, single, floats({0.5f, -1.0f})},
        {"vec3 u = vec3(0.25, 0.5, 0.75);", "u.z", GL_FLOAT_VEC3, 3, single,
         floats({0.25f, 0.5f, 0.75f})},
        {"vec4 u = vec4(1.0, 2.0, 3.0, 4.0);", "u.w", GL_FLOAT_VEC4, 4, single,
         floats({1, 2, 3, 4})},
        {"int u = -7;", "float(u)", GL_INT, 1, single, ints({-7})},
        {"ivec2 u = ivec2(3, -4);", "float(u.y)", GL_INT_VEC2, 2, single, ints({3, -4})},
        {"ivec3 u = ivec3(1, 2, 3);", "float(u.y)", GL_INT_VEC3, 3, single, ints({1, 2, 3})},
        {"ivec4 u = ivec4(5, 6, 7, -8);", "float(u.y)", GL_INT_VEC4, 4, single,
         ints({5, 6, 7, -8})},
        {"uint u = 4000000000u;", "float(u)", GL_UNSIGNED_INT, 1, single, ints({4000000000})},
        {"uvec2 u = uvec2(1u, 2u);", "float(u.y)", GL_UNSIGNED_INT_VEC2, 2, single, ints({1, 2})},
        {"uvec3 u = uvec3(7u, 8u, 9u);", "float(u.y)", GL_UNSIGNED_INT_VEC3, 3, single,
         ints({7, 8, 9})},
        {"uvec4 u = uvec4(10u, 11u, 12u, 3000000000u);", "float(u.y)", GL_UNSIGNED_INT_VEC4, 4,
         single, ints({10, 11, 12, 3000000000})},
        {"bool u = true;", "u ? 1.0 : 0.0", GL_BOOL, 1, single, ints({1})},
        {"bvec2 u = bvec2(true, false);", "u.y ? 1.0 : 0.0", GL_BOOL_VEC2, 2, single, ints({1, 0})},
        {"bvec3 u = bvec3(false, true, true);", "u.y ? 1.0 : 0.0", GL_BOOL_VEC3, 3, single,
         ints({0, 1, 1})},
        {"bvec4 u = bvec4(true, false, true, false);", "u.y ? 1.0 : 0.0", GL_BOOL_VEC4, 4, single,
         ints({1, 0, 1, 0})},
        {"mat2 u = mat2(1.0, 2.0, 3.0, 4.0);", "u[1][0]", GL_FLOAT_MAT2, 4, single,
         floats({1, 2, 3, 4})},
        {"mat3 u = mat3(1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.5, 9.0);", "u[1][0]", GL_FLOAT_MAT3, 9,
         single, floats({1, 2, 3, 4, 5, 6, 7, 8.5f, 9})},
        {"mat4 u = mat4(1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0, 10.0, 11.0, 12.0, 13.0, "
         "14.0, 15.0, 16.5);",
         "u[1][0]", GL_FLOAT_MAT4, 16, single,
         floats({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16.5f})},
        {"mat2x3 u = mat2x3(1.0, 2.0, 3.0, 4.0, 5.0, 6.5);", "u[1][0]", GL_FLOAT_MAT2x3, 6, single,
         floats({1, 2, 3, 4, 5, 6.5f})},
        {"mat2x4 u = mat2x4(1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.5);", "u[1][0]", GL_FLOAT_MAT2x4,
         8, single, floats({1, 2, 3, 4, 5, 6, 7, 8.5f})},
        {"mat3x2 u = mat3x2(1.0, 2.0, 3.0, 4.0, 5.0, 6.5);", "u[1][0]", GL_FLOAT_MAT3x2, 6, single,
         floats({1, 2, 3, 4, 5, 6.5f})},
        {"mat3x4 u = mat3x4(1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0, 10.0, 11.0, 12.5);",
         "u[1][0]", GL_FLOAT_MAT3x4, 12, single,
         floats({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12.5f})},
        {"mat4x2 u = mat4x2(1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.5);", "u[1][0]", GL_FLOAT_MAT4x2,
         8, single, floats({1, 2, 3, 4, 5, 6, 7, 8.5f})},
        {"mat4x3 u = mat4x3(1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0, 10.0, 11.0, 12.5);",
         "u[1][0]", GL_FLOAT_MAT4x3, 12, single,
         floats({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12.5f})},
        {"float u[3] = float[3](0.25, 0.5, 0.75);", "u[0] + u[1] + u[2]", GL_FLOAT, 1, three,
         floats({0.25f, 0.5f, 0.75f})},
        {"ivec2 u[3] = ivec2[3](ivec2(1, 2), ivec2(3, 4), ivec2(5, 6));",
         "float(u[0].x + u[1].x + u[2].y)", GL_INT_VEC2, 2, three, ints({1, 2, 3, 4, 5, 6})},
    };
    // Every case runs in both dialects. The first loop reads values back on the desktop; the WebGL
    // 2 loop works them out.
    for (const Dialect dialect : {Dialect::desktop, Dialect::es}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(dialect == Dialect::es ? "es: " : "desktop: ") +
                         c.declaration);
            // The use feeds the colour, which keeps u active so that GL reports it and keeps its
            // initialiser.
            const std::string fragment = std::string("#version 330\nuniform ") + c.declaration +
                                         "\nout vec4 colour;\nvoid main() { colour = vec4(" +
                                         c.use + "); }\n";
            const ShaderProgram program = build_for(dialect, fragment);
            // Only a program built through try_build_scene_program is expected to keep its initial
            // state.
            ASSERT_TRUE(program.has_initial_state());
            // The kind chooses which glGetUniform variant held reads through.
            const auto kind = glsl_es::shape_of(c.type)->kind;
            const auto now = [&] {
                return held(program.program(), c.elements, kind, c.components);
            };
            EXPECT_EQ(now(), c.expected);
            // The words as kept: a bool's 0 or 1, whichever way GL holds it.
            const auto read = glsl_es::InitialValues::read_back(program.program());
            // One initialiser per uniform: it is named by the first element, its count is the
            // number of elements, and it carries every element's words in sequence.
            ASSERT_EQ(read.values().size(), 1u);
            EXPECT_EQ(read.values()[0], (glsl_es::UniformInitialiser{
                                            c.elements.front(), c.type,
                                            static_cast<GLsizei>(c.elements.size()), c.expected}));
            // Every word changed, a bool's to the other truth value.
            Words other = c.expected;
            // Bool words flip between 0 and 1, since GL holds a bool only as a truth value. Every
            // other word gains one; for 2.5f that gives the next float above 2.5.
            for (std::uint32_t& word : other) word = kind == Kind::boolean ? 1 - word : word + 1;
            // The changed words are written through the same initialiser shape, and the assert
            // below confirms the program really holds them before the restore is tested.
            glsl_es::set_initial_values(
                program.program(),
                {{c.elements.front(), c.type, static_cast<GLsizei>(c.elements.size()), other}});
            ASSERT_EQ(now(), other);
            // Called on a const program, this puts back the words that were kept when the program
            // was linked.
            program.restore_initial_state();
            EXPECT_EQ(now(), c.expected);
        }
    }
}

// Location 0 is as much a location as any other.
constexpr const char* initialised = R"(#version 430
layout(location = 0) uniform float first = 2.5;
layout(location = 1) uniform vec3 second = vec3(0.25, 0.5, 0.75);
out vec4 colour;
void main() { colour = vec4(second * first, 1.0); }
)";

// Both uniforms are overwritten through their explicit locations, 0 and 1. The restore must then
// write each one back at its own location, location 0 included.
TEST_F(InitialStateTest, RestoresEveryInitialValueAtItsLocation) {
    const auto program = testing::build_program(initialised);
    const auto initial = glsl_es::InitialValues::read_back(program.program());
    // glUniform writes to the bound program, so the program is bound first.
    gl::api.glUseProgram(program.program());
    gl::api.glUniform1f(0, 9.0f);
    gl::api.glUniform3f(1, 9.0f, 9.0f, 9.0f);
    initial.restore(program.program());
    float first = 0.0f;
    float second[3] = {};
    gl::player_api.glGetUniformfv(program.program(), 0, &first);
    gl::player_api.glGetUniformfv(program.program(), 1, second);
    EXPECT_EQ(first, 2.5f);
    EXPECT_EQ(second[0], 0.25f);
    EXPECT_EQ(second[1], 0.5f);
    EXPECT_EQ(second[2], 0.75f);
}

// A sampler holds no value of its own to keep, and a uniform block's member lives in a buffer.
TEST_F(InitialStateTest, ReadsBackOnlyUniformsThatHoldNumbers) {
    // Only gain holds a number of its own. The sampler and the block member offset must not appear
    // among the read-back values.
    const auto program = testing::build_program(R"(#version 330
uniform sampler2D picture;
uniform float gain = 3.0;
layout(std140) uniform Settings { float offset; };
out vec4 colour;
void main() { colour = texture(picture, vec2(0.5)) * gain + vec4(offset); }
)");
    const auto initial = glsl_es::InitialValues::read_back(program.program());
    ASSERT_EQ(initial.values().size(), 1u);
    EXPECT_EQ(initial.values()[0],
              (glsl_es::UniformInitialiser{"gain", GL_FLOAT, 1, floats({3.0f})}));
}

float value_of(const ShaderProgram& program, const char* name) {
    // Starts at -1, so a read that fills nothing is easy to tell apart.
    float value = -1.0f;
    gl::player_api.glGetUniformfv(program.program(),
                                  gl::api.glGetUniformLocation(program.program(), name), &value);
    return value;
}

// After frames have written the parameters, a reset shows the first frame's values again.
TEST_F(InitialStateTest, AScenesResetPutsBackItsProgramsInitialValues) {
    // The demo's shipped fractals and balls programs are built from its own folder in each
    // dialect.
    const ShaderFolder folder = ShaderFolder::of_demo();
    for (const Dialect dialect : {Dialect::desktop, Dialect::es}) {
        SCOPED_TRACE(dialect == Dialect::es ? "es" : "desktop");
        auto fractals_built =
            try_build_scene_program(folder, fractals_shader_name, folder.read(fractals_shader_name),
                                    folder.read(vertex_shader_name), dialect);
        auto balls_built =
            try_build_scene_program(folder, balls_shader_name, folder.read(balls_shader_name),
                                    folder.read(vertex_shader_name), dialect);
        ASSERT_TRUE(std::holds_alternative<ShaderProgram>(fractals_built));
        ASSERT_TRUE(std::holds_alternative<ShaderProgram>(balls_built));
        const FractalsScene fractals(std::get<ShaderProgram>(std::move(fractals_built)));
        const BallsScene balls(std::get<ShaderProgram>(std::move(balls_built)));
        // Drawing at 9000 ms writes the keyframed juliaXunit, 0.329, just as the table gives for
        // that time.
        fractals.draw(9000.0f, 1920.0f, 1080.0f);
        // Balls is written directly, so its program has to be bound for glUniform1f to reach it.
        gl::api.glUseProgram(balls.shader().program());
        gl::api.glUniform1f(gl::api.glGetUniformLocation(balls.shader().program(), "blendunit"),
                            0.5f);
        EXPECT_EQ(value_of(fractals.shader(), "juliaXunit"), 0.329f);
        EXPECT_EQ(value_of(balls.shader(), "blendunit"), 0.5f);
        fractals.reset();
        balls.reset();
        // After the reset the values are those of the first frame: 2.0 and 0 as at t = 0 in the
        // table, and blendunit back at 1.0.
        EXPECT_EQ(value_of(fractals.shader(), "juliaXunit"), 2.0f);
        EXPECT_EQ(value_of(fractals.shader(), "mixunit"), 0.0f);
        EXPECT_EQ(value_of(balls.shader(), "blendunit"), 1.0f);
    }
}

// The demo's own programs keep nothing: building and resetting them calls nothing beyond the
// demo's GL.
TEST_F(InitialStateTest, TheDemosOwnScenesKeepNothingAndResetWithoutACall) {
    // Default-constructed scenes build their programs the demo's own way and keep no initial
    // state, so the recording must see no GL call from reset.
    const FractalsScene fractals;
    const BallsScene balls;
    EXPECT_FALSE(fractals.shader().has_initial_state());
    EXPECT_FALSE(balls.shader().has_initial_state());
    testing::RecordingGl recording;
    fractals.reset();
    balls.reset();
    EXPECT_TRUE(recording.calls().empty());
}

// Moving a program, by construction or assignment, hands its kept values on with it.
TEST_F(InitialStateTest, AMovedProgramKeepsItsInitialState) {
    // Built through build_for, so this program keeps its initial state; the program built by
    // testing::build_program below keeps none.
    ShaderProgram program = build_for(Dialect::desktop,
                                      "#version 330\nuniform float u = 2.5;\nout vec4 colour;\n"
                                      "void main() { colour = vec4(u); }\n");
    ShaderProgram moved = testing::build_program(
        "#version 330\nuniform float u = 7.0;\nout vec4 colour;\nvoid main() { colour = vec4(u); "
        "}\n");
    EXPECT_FALSE(moved.has_initial_state());
    // Move assignment hands the kept values over to moved.
    moved = std::move(program);
    EXPECT_TRUE(moved.has_initial_state());
    gl::api.glUseProgram(moved.program());
    gl::api.glUniform1f(gl::api.glGetUniformLocation(moved.program(), "u"), 9.0f);
    // The restore gives 2.5, the moved-in program's value, not the 7.0 of the program it replaced.
    moved.restore_initial_state();
    EXPECT_EQ(value_of(moved, "u"), 2.5f);
    // Move construction takes the state as well and leaves moved without any.
    const ShaderProgram constructed = std::move(moved);
    EXPECT_TRUE(constructed.has_initial_state());
    EXPECT_FALSE(moved.has_initial_state());
}

}  // namespace
}  // namespace brelvik::tavolune
