// The active-uniform table of real programs, and of a driver that leaves outputs unwritten.
#include "gl_toolkit/uniform_info.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "gl_toolkit/shader_program.hpp"
#include "support/fixture_shaders.hpp"
#include "support/gl_call_text.hpp"
#include "support/gl_context.hpp"
#include "support/recording_gl.hpp"

namespace brelvik::gl_toolkit {
namespace {

using gl::player_api;

// Uniforms of many kinds, each used in main so that it stays active. The two members of the std140
// block are active too and get rows of their own.
constexpr const char* every_kind_of_uniform = R"(#version 330
uniform float speed;
uniform vec3 tint;
uniform ivec3 cells;
uniform mat3 turn;
uniform sampler2D picture;
uniform sampler1D ramp;
uniform uvec3 seeds;
uniform float weights[4];
layout(std140) uniform Settings { float gain; vec2 offset; };
out vec4 colour;
void main() {
    vec3 v = turn * tint * speed + vec3(cells) + vec3(seeds) + texture(picture, vec2(0.5)).rgb
           + texture(ramp, 0.5).rgb;
    colour = vec4(v * (weights[0] + weights[3]) * gain + vec3(offset, 0.0), 1.0);
}
)";

class UniformTableTest : public testing::GlTest {
protected:
    // Builds with the shared support vertex stage, so the fragment text is the only input that
    // varies.
    static ShaderProgram build(const char* fragment) { return testing::build_program(fragment); }
};

TEST_F(UniformTableTest, ListsEveryActiveUniformInGlsIndexOrder) {
    const ShaderProgram program = build(every_kind_of_uniform);
    const std::vector<UniformInfo> table = list_active_uniforms(program.program());

    struct Expected {
        const char* type_name;
        bool has_location;
    };
    // Keyed by name, since GL decides the order. The array appears once, under "weights[0]", and
    // the block members have no location. The sampler1D and uvec3 rows expect the fallback type
    // name.
    const std::map<std::string, Expected> expected = {
        {"speed", {"float", true}},        {"tint", {"float vec3", true}},
        {"cells", {"int vec3", true}},     {"turn", {"float mat3", true}},
        {"picture", {"sampler 2d", true}}, {"ramp", {"Unknown type", true}},
        {"seeds", {"Unknown type", true}}, {"weights[0]", {"float", true}},
        {"gain", {"float", false}},        {"offset", {"float vec2", false}},
    };
    // Exactly one row for each name above.
    ASSERT_EQ(table.size(), expected.size());
    for (std::size_t index = 0; index < table.size(); ++index) {
        const UniformInfo& row = table[index];
        SCOPED_TRACE(row.name);
        ASSERT_EQ(expected.count(row.name), 1u);
        EXPECT_EQ(row.type_name, expected.at(row.name).type_name);
        // Each row's position in the table must equal its GL resource index, which puts the table
        // in GL's index order.
        EXPECT_EQ(gl::player_api.glGetProgramResourceIndex(program.program(), GL_UNIFORM,
                                                           row.name.c_str()),
                  index);
        const GLint location = gl::api.glGetUniformLocation(program.program(), row.name.c_str());
        EXPECT_EQ(row.location, location);
        // True exactly for the names that are not members of the block.
        EXPECT_EQ(row.location >= 0, expected.at(row.name).has_location);
        // Every row carries the same three values, whatever its type.
        EXPECT_EQ(row.values, (std::array<float, 3>{1.0f, 1.0f, 1.3f}));
    }
}

TEST_F(UniformTableTest, AProgramWithoutActiveUniformsHasAnEmptyTable) {
    // Declared but never read: the linker removes it.
    const ShaderProgram program =
        build("#version 330\nuniform float unused;\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n");
    // The table listed directly and the table the program stored at build time agree that there
    // are no rows.
    EXPECT_TRUE(list_active_uniforms(program.program()).empty());
    EXPECT_TRUE(program.uniforms().empty());
}

TEST_F(UniformTableTest, TheStandardUniformsAreRowsLikeAnyOther) {
    const ShaderProgram program =
        build("#version 330\nuniform float ms;\nout vec4 c;\nvoid main() { c = vec4(ms); }\n");
    // ms is an ordinary row in the program's table, and its location is the same one the program
    // looked up for ms_location().
    ASSERT_EQ(program.uniforms().size(), 1u);
    const UniformInfo& row = program.uniforms()[0];
    EXPECT_EQ(row.name, "ms");
    EXPECT_EQ(row.type_name, "float");
    EXPECT_EQ(row.location, program.ms_location());
    EXPECT_EQ(row.values, (std::array<float, 3>{1.0f, 1.0f, 1.3f}));
}

TEST_F(UniformTableTest, MakesTheQueriesOfTheFixedOrderWithTheNameBufferSizedByGl) {
    const ShaderProgram program = build(
        "#version 330\nuniform float ms;\nuniform vec3 tint;\nout vec4 c;\n"
        "void main() { c = vec4(tint * ms, 1.0); }\n");
    // Made after the build, so only the listing's own calls are recorded.
    testing::RecordingGl recording;
    const auto table = list_active_uniforms(program.program());
    const std::string p = testing::argument_text(program.program());
    ASSERT_EQ(table.size(), 2u);
    // One count query. Then, for each index, a resource query asking three properties into three
    // results, followed by a name read whose buffer size is the length that query reported. For
    // "ms" that size is 3.
    std::vector<std::string> expected = {"glGetProgramInterfaceiv(" + p +
                                         ", 0x92e1, 0x92f5, pointer)"};
    for (std::size_t index = 0; index < table.size(); ++index) {
        const std::string i = std::to_string(index);
        expected.push_back("glGetProgramResourceiv(" + p + ", 0x92e1, " + i +
                           ", 3, pointer, 3, null, pointer)");
        // GL counts the NUL in the name length.
        expected.push_back("glGetActiveUniformName(" + p + ", " + i + ", " +
                           std::to_string(table[index].name.size() + 1) + ", pointer, pointer)");
    }
    EXPECT_EQ(recording.calls(), expected);
}

TEST_F(UniformTableTest, OutputsThatGlLeavesUnwrittenKeepTheirPresetZero) {
    testing::SavedGlTable saved;
    // A count query that writes nothing leaves the preset count of zero, so there are no rows.
    gl::api.glGetProgramInterfaceiv = [](GLuint, GLenum, GLenum, GLint*) {};
    EXPECT_TRUE(list_active_uniforms(1).empty());

    gl::api.glGetProgramInterfaceiv = [](GLuint, GLenum, GLenum, GLint* count) { *count = 2; };
    // Neither row query writes anything. Each row therefore keeps a zero length (an empty name), a
    // zero location, and a zero type, which falls back to "Unknown type".
    gl::api.glGetProgramResourceiv = [](GLuint, GLenum, GLuint, GLsizei, const GLenum*, GLsizei,
                                        GLsizei*, GLint*) {};
    gl::api.glGetActiveUniformName = [](GLuint, GLuint, GLsizei, GLsizei*, GLchar*) {};
    const auto table = list_active_uniforms(1);
    ASSERT_EQ(table.size(), 2u);
    for (const UniformInfo& row : table) {
        EXPECT_EQ(row.name, "");
        EXPECT_EQ(row.type_name, "Unknown type");
        EXPECT_EQ(row.location, 0);
    }
}

TEST_F(UniformTableTest, NulsAreStrippedFromBothEndsOfANameOnly) {
    testing::SavedGlTable saved;
    gl::api.glGetProgramInterfaceiv = [](GLuint, GLenum, GLenum, GLint* count) { *count = 1; };
    gl::api.glGetProgramResourceiv = [](GLuint, GLenum, GLuint, GLsizei, const GLenum*, GLsizei,
                                        GLsizei*, GLint* results) {
        // Results are the name length, the type and the location, in the order the listing
        // requests them; the name read below checks the length of 7.
        results[0] = 7;
        results[1] = GL_FLOAT_VEC3;
        results[2] = 4;
    };
    gl::api.glGetActiveUniformName = [](GLuint, GLuint, GLsizei size, GLsizei*, GLchar* name) {
        ASSERT_EQ(size, 7);
        // The seven bytes hold a NUL at the front and NULs at the end. Stripping removes only
        // those, leaving the inner blank in "a b".
        std::memcpy(name, "\0a b\0\0", 7);
    };
    const auto table = list_active_uniforms(1);
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0].name, "a b");
    EXPECT_EQ(table[0].type_name, "float vec3");
    EXPECT_EQ(table[0].location, 4);
}

}  // namespace
}  // namespace brelvik::gl_toolkit
