// The WebGL 2 path on a real driver: the ES forms of the shaders build, start with the desktop's
// initial values, and list the same uniform rows as the program-interface queries.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "gl/player_functions.hpp"
#include "gl_toolkit/nul_terminated.hpp"
#include "gl_toolkit/uniform_info.hpp"
#include "glsl_es/es_initial_values.hpp"
#include "glsl_es/es_source.hpp"
#include "glsl_es/stage_initial_values.hpp"
#include "import_utils/file_loader.hpp"
#include "support/fixture_shaders.hpp"
#include "support/gl_context.hpp"

namespace brelvik::glsl_es {
namespace {

using gl::player_api;

// Loads a shipped shader of the demo from the source tree, so these tests run on the real texts.
std::string shipped(const char* name) {
    return import_utils::load_shader_source(
        std::string(BRELVIK_SOURCE_DIR).append("/src/tavolune/shaders/").append(name));
}

// Uniforms of many kinds plus a std140 block, each used in main so that it stays active.
constexpr const char* many_kinds = R"(#version 330
uniform float speed;
uniform vec3 tint;
uniform ivec3 cells;
uniform mat3 turn;
uniform sampler2D picture;
uniform uvec3 seeds;
uniform float weights[4];
layout(std140) uniform Settings { float gain; vec2 offset; };
out vec4 colour;
void main() {
    vec3 v = turn * tint * speed + vec3(cells) + vec3(seeds) + texture(picture, vec2(0.5)).rgb;
    colour = vec4(v * (weights[0] + weights[3]) * gain + vec3(offset, 0.0), 1.0);
}
)";

class EsProgramTest : public testing::GlTest {};

TEST_F(EsProgramTest, ListsTheRowsOfTheProgramInterfaceQueries) {
    const std::string fragments[] = {many_kinds, shipped("tav-balls.frag"),
                                     shipped("tav-fractals.frag")};
    for (const std::string& fragment : fragments) {
        const gl_toolkit::ShaderProgram program = testing::build_program(fragment.c_str());
        // Both listings run on the same program. The ES listing must match the program-interface
        // listing row for row and in order; the non-empty check ensures the comparison is not
        // vacuous.
        const auto expected = gl_toolkit::list_active_uniforms(program.program());
        const auto listed = gl_toolkit::list_active_uniforms_es(program.program());
        ASSERT_EQ(listed.size(), expected.size());
        ASSERT_FALSE(listed.empty());
        for (std::size_t i = 0; i < listed.size(); ++i) {
            SCOPED_TRACE(expected[i].name);
            EXPECT_EQ(listed[i].name, expected[i].name);
            EXPECT_EQ(listed[i].type_name, expected[i].type_name);
            EXPECT_EQ(listed[i].location, expected[i].location);
            EXPECT_EQ(listed[i].values, expected[i].values);
        }
    }
}

// The ES program of a desktop fragment source with the shipped vertex shader, its initial values
// worked out and set, beside the desktop program of the same texts.
struct BuiltPair {
    gl_toolkit::ShaderProgram desktop;
    gl_toolkit::ShaderProgram es;
};

BuiltPair build_both(const std::string& fragment) {
    const std::string vertex = shipped("triangle.vert");
    gl_toolkit::ShaderProgram desktop = testing::build_program(fragment.c_str(), vertex.c_str());
    // Both stages are rewritten to ES. The fragment's initial values are worked out on the ES
    // program and set there, while the desktop program keeps what its own initialisers gave.
    const EsSource es_fragment = to_es_source(fragment, gl_toolkit::BuildStage::fragment);
    const EsSource es_vertex = to_es_source(vertex, gl_toolkit::BuildStage::vertex);
    gl_toolkit::ShaderProgram es =
        testing::build_program(es_fragment.text.c_str(), es_vertex.text.c_str());
    // A failed evaluation is reported, but the pair is still returned, so the comparisons run and
    // show which values differ.
    auto values = evaluate_initial_values(es.program(), es_fragment, "fixture.frag");
    if (auto* error = std::get_if<InitialValuesError>(&values)) {
        ADD_FAILURE() << error->description;
    } else {
        set_initial_values(es.program(), std::get<std::vector<UniformInitialiser>>(values));
    }
    return {std::move(desktop), std::move(es)};
}

// What a uniform holds, as 16 words of bits: as floats for the float types, as ints otherwise.
std::array<std::uint32_t, 16> held(GLuint program, const std::string& name, bool floats) {
    // Sixteen words cover the largest uniform compared here, the 12 components of the 4x3 and 3x4
    // matrices. Words beyond a uniform's size stay zero on both sides.
    std::array<std::uint32_t, 16> words{};
    // The location query needs a NUL-terminated name.
    const std::string terminated = gl_toolkit::to_nul_terminated(name);
    const GLint location = gl::api.glGetUniformLocation(program, terminated.c_str());
    EXPECT_GE(location, 0) << name;
    if (floats) {
        std::array<float, 16> values{};
        gl::player_api.glGetUniformfv(program, location, values.data());
        // Compared as raw bits, so -0.0 and 0.0 differ, and a NaN equals a NaN with the same bits.
        std::memcpy(words.data(), values.data(), sizeof words);
    } else {
        std::array<GLint, 16> values{};
        // Ints, uints and bools all go through the int query, so each is compared by its bit
        // pattern.
        gl::player_api.glGetUniformiv(program, location, values.data());
        std::memcpy(words.data(), values.data(), sizeof words);
    }
    return words;
}

// The driver compiles the ES forms as ES, which refuses what GLSL ES does not allow; each program
// then holds, before any frame, exactly what the desktop program's initialisers gave it.
TEST_F(EsProgramTest, TheDemosEsProgramsStartWithTheDesktopsInitialValues) {
    for (const char* name : {"tav-balls.frag", "tav-fractals.frag"}) {
        SCOPED_TRACE(name);
        const BuiltPair built = build_both(shipped(name));
        // The rows compared are the desktop's, and the ES table must have the same count.
        ASSERT_EQ(built.es.uniforms().size(), built.desktop.uniforms().size());
        int compared = 0;
        for (const gl_toolkit::UniformInfo& row : built.desktop.uniforms()) {
            // Read as floats for every row, whatever its type.
            EXPECT_EQ(held(built.es.program(), row.name, true),
                      held(built.desktop.program(), row.name, true))
                << row.name;
            ++compared;
        }
        // Fails if fewer than five rows were compared for a shipped shader.
        EXPECT_GE(compared, 5);
    }
}

// Every form that the desktop takes as an initialiser: its value in the ES program is the
// desktop's, bit for bit, element for element.
TEST_F(EsProgramTest, EachFormOfInitialiserGivesTheDesktopsValue) {
    struct Form {
        const char* what;
        const char* declarations;
        // Each form's uses keeps every declared uniform active, so none is removed before it can
        // be read.
        const char* uses;  // a float expression of them, so that each stays active
        std::vector<std::pair<const char*, bool>> checked;  // name, read as floats
    };
    const Form forms[] = {
        {"several declarators",
         "uniform float a = 1.0, b = 2.0;",
         "a + b",
         {{"a", true}, {"b", true}}},
        {"arithmetic and built-in functions",
         "uniform float a = 0.5 * 2.0 + sqrt(2.0) / 3.0;",
         "a",
         {{"a", true}}},
        {"a macro", "#define SCALE (1.0 / 3.0)\nuniform float a = SCALE;", "a", {{"a", true}}},
        {"an int, a uint and a bool",
         "uniform int n = -3; uniform uint u = 4000000000u;\n"
         "uniform bool on = true;",
         "float(n) + float(u) + (on ? 1.0 : 0.0)",
         {{"n", false}, {"u", false}, {"on", false}}},
        {"vectors of each kind",
         "uniform ivec2 i = ivec2(7, -8); uniform bvec3 b = bvec3(true, false, true);\n"
         "uniform vec4 v = vec4(0.1, 0.2, 0.3, 0.4);",
         "float(i.x + i.y) + (b.x ? 1.0 : 0.0) + (b.z ? 1.0 : 0.0) + v.w",
         {{"i", false}, {"b", false}, {"v", true}}},
        {"matrices",
         "uniform mat3 m = mat3(1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.5, 9.0);\n"
         "uniform mat2x3 r = mat2x3(1.0, 2.0, 3.0, 4.0, 5.0, 6.5);",
         "m[2][1] + r[1][2]",
         {{"m", true}, {"r", true}}},
        {"non-square matrices of four columns and of four rows",
         "uniform mat4x3 q = mat4x3(1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0, 10.0, 11.0, "
         "12.5);\n"
         "uniform mat3x4 p = mat3x4(-1.0, -2.0, -3.0, -4.0, -5.0, -6.0, -7.0, -8.0, -9.0, -10.0, "
         "-11.0, -12.5);",
         "q[3][2] + p[2][3]",
         {{"q", true}, {"p", true}}},
        {"an array constructor",
         "uniform float w[3] = float[3](0.25, 0.5, 0.75);",
         "w[0] + w[1] + w[2]",
         {{"w[0]", true}, {"w[1]", true}, {"w[2]", true}}},
        {"an array sized by its initialiser",
         "uniform float w[] = float[](0.25, 0.5, 0.75);",
         "w[0] + w[1] + w[2]",
         {{"w[0]", true}, {"w[1]", true}, {"w[2]", true}}},
        {"layout lists on the default block, a block and the stage's output",
         "layout(std140, row_major) uniform;\n"
         "layout(std140, column_major) uniform Block { mat2 m; };\n"
         "uniform float a = 2.0;\n"
         "layout(location = 1) out vec4 second;",
         "a + m[0][0]",
         {{"a", true}}},
        {"the implicit conversions of ints and uints to floats",
         "uniform float blendunit = 1; uniform vec3 v = ivec3(1, -2, 3);\n"
         "uniform highp float x = 3u, y = 0.5; uniform vec2 z = uvec2(7u, 8u);",
         "blendunit + v.y + x + y + z.y",
         {{"blendunit", true}, {"v", true}, {"x", true}, {"y", true}, {"z", true}}},
        {"arrays of matrices, of vectors and of bools",
         "uniform mat2x3 ms[2] = mat2x3[2](mat2x3(1.0, 2.0, 3.0, 4.0, 5.0, 6.0),\n"
         "    mat2x3(7.0, 8.0, 9.0, 10.0, 11.0, 12.5));\n"
         "uniform ivec3 iv[3] = ivec3[3](ivec3(1, 2, 3), ivec3(-4, 5, 6), ivec3(7, 8, -9));\n"
         "uniform bool bs[3] = bool[3](false, true, false);",
         "ms[1][1][2] + ms[0][0][0] + float(iv[2].z + iv[1].x) + (bs[1] ? 1.0 : 0.0) + "
         "(bs[2] ? 2.0 : 0.0) + (bs[0] ? 3.0 : 0.0)",
         {{"ms[0]", true},
          {"ms[1]", true},
          {"iv[0]", false},
          {"iv[1]", false},
          {"iv[2]", false},
          {"bs[0]", false},
          {"bs[1]", false},
          {"bs[2]", false}}},
        {"a comment inside",
         "uniform float /* gain */ a /* is */ = /* two */ 2.0;",
         "a",
         {{"a", true}}},
        {"the branch the preprocessor keeps",
         "#if 0\nuniform float a = 5.0;\n#else\nuniform float a = 1.5;\n#endif",
         "a",
         {{"a", true}}},
        {"the branch the preprocessor keeps, when it comes first",
         "#if 1\nuniform float a = 1.5;\n#else\nuniform float a = 5.0;\n#endif",
         "a",
         {{"a", true}}},
        {"an earlier const",
         "const float half_turn = 3.14159265 / 2.0;\n"
         "uniform float a = cos(half_turn) * 4.0;",
         "a",
         {{"a", true}}},
    };
    for (const Form& form : forms) {
        SCOPED_TRACE(form.what);
        // Each form becomes a fragment with its declarations after the version line and its uses
        // feeding the one output; "a + b" gives colour = vec4(a + b).
        const std::string fragment = std::string("#version 330\n") + form.declarations +
                                     "\nout vec4 colour;\nvoid main() { colour = vec4(" +
                                     form.uses + "); }\n";
        const BuiltPair built = build_both(fragment);
        // Each checked name is read as its own uniform. Array elements and matrix arrays are
        // compared one element at a time, each by its own name.
        for (const auto& [name, floats] : form.checked) {
            EXPECT_EQ(held(built.es.program(), name, floats),
                      held(built.desktop.program(), name, floats))
                << name;
        }
    }
}

// A version line that the desktop refuses fails the ES build too, the compiler's log naming the
// line and the desktop's reason; GLSL ES written as such is judged by the ES compiler as written.
TEST_F(EsProgramTest, TheCompilerReportsARefusedVersionAtItsLine) {
    const struct {
        const char* glsl;
        const char* logged;
    } cases[] = {
        {"\n\n#version 460\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n",
         "0:3(1): preprocessor error: #error GLSL 4.60 is not supported"},
        {"#version 330 garbage\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n",
         "0:1(1): preprocessor error: #error garbage is not a valid shading language profile"},
        {"#version 300 es\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n",
         "0:2(1): error: No precision specified"},
    };
    // Converted once and shared by every case, so only the fragment varies.
    const EsSource vertex = to_es_source(shipped("triangle.vert"), gl_toolkit::BuildStage::vertex);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.glsl);
        const EsSource fragment = to_es_source(c.glsl, gl_toolkit::BuildStage::fragment);
        auto built = gl_toolkit::ShaderProgram::build({vertex.text, fragment.text});
        ASSERT_TRUE(std::holds_alternative<gl_toolkit::BuildError>(built));
        const gl_toolkit::BuildError& error = std::get<gl_toolkit::BuildError>(built);
        EXPECT_EQ(error.stage, gl_toolkit::BuildStage::fragment);
        EXPECT_NE(error.text.find(c.logged), std::string::npos) << error.text;
    }
}

// Every opaque type of GLSL ES 3.00 builds in both stages: ES gives only sampler2D and samplerCube
// a default precision, and the desktop needs none.
TEST_F(EsProgramTest, EveryOpaqueTypeBuildsWithoutAPrecisionOfItsOwn) {
    std::string declarations;
    std::string uses;
    // Fifteen opaque types. Each gets a uniform in both stages and a textureSize use so that it
    // stays active.
    for (const char* type :
         {"sampler2D", "sampler3D", "samplerCube", "sampler2DShadow", "samplerCubeShadow",
          "sampler2DArray", "sampler2DArrayShadow", "isampler2D", "isampler3D", "isamplerCube",
          "isampler2DArray", "usampler2D", "usampler3D", "usamplerCube", "usampler2DArray"}) {
        const std::string name = std::string("t_") + type;
        declarations += std::string("uniform ") + type + " " + name + ";\n";
        uses += " + float(textureSize(" + name + ", 0).x)";
    }
    const std::string fragment = "#version 330\n" + declarations +
                                 "out vec4 colour;\nvoid main() { colour = vec4(0.0" + uses +
                                 "); }\n";
    const std::string vertex =
        "#version 330\n" + declarations + "void main() { gl_Position = vec4(0.0" + uses + "); }\n";
    testing::build_program(fragment.c_str(), vertex.c_str());
    const EsSource es_fragment = to_es_source(fragment, gl_toolkit::BuildStage::fragment);
    const EsSource es_vertex = to_es_source(vertex, gl_toolkit::BuildStage::vertex);
    const gl_toolkit::ShaderProgram es =
        testing::build_program(es_fragment.text.c_str(), es_vertex.text.c_str());
    // Fifteen rows, one per type, because a name shared by both stages is a single uniform of the
    // linked program.
    EXPECT_EQ(es.uniforms().size(), 15u);
}

// What the desktop does not convert implicitly, the page refuses too, the log naming the line.
TEST_F(EsProgramTest, AnInitialiserThatTheDesktopWillNotConvertIsRefused) {
    const EsSource es_vertex =
        to_es_source(shipped("triangle.vert"), gl_toolkit::BuildStage::vertex);
    const std::pair<const char*, const char*> cases[] = {
        {"uniform float t = true;", "t"},    {"uniform float t = vec3(1.0);", "t"},
        {"uniform vec2 t = 1.0;", "t.x"},    {"uniform vec3 t = bvec3(true);", "t.x"},
        {"uniform uint t = 3;", "float(t)"},
    };
    for (const auto& [declaration, use] : cases) {
        SCOPED_TRACE(declaration);
        const std::string fragment = std::string("#version 330\n\n") + declaration +
                                     "\nout vec4 colour;\nvoid main() { colour = vec4(" + use +
                                     "); }\n";
        // The desktop build fails, yet the ES build that follows succeeds; only the evaluation
        // refuses the initialiser.
        ASSERT_TRUE(std::holds_alternative<gl_toolkit::BuildError>(gl_toolkit::ShaderProgram::build(
            {.vertex = shipped("triangle.vert"), .fragment = fragment})));
        const EsSource es_fragment = to_es_source(fragment, gl_toolkit::BuildStage::fragment);
        const gl_toolkit::ShaderProgram es =
            testing::build_program(es_fragment.text.c_str(), es_vertex.text.c_str());
        const auto values = evaluate_initial_values(es.program(), es_fragment, "fixture.frag");
        ASSERT_TRUE(std::holds_alternative<InitialValuesError>(values));
        EXPECT_NE(std::get<InitialValuesError>(values).description.find("0:3("), std::string::npos)
            << std::get<InitialValuesError>(values).description;
    }
}

// The driver's log counts from the source's own #line, on the page as on the desktop.
TEST_F(EsProgramTest, TheLogCountsFromTheSourcesOwnLine) {
    const std::string fragment =
        "#version 330\n#line 100\nout vec4 colour;\n\n\n\n\nfoo;\n"
        "void main() { colour = vec4(1.0); }\n";
    const std::string vertex = shipped("triangle.vert");
    const auto desktop = gl_toolkit::ShaderProgram::build({.vertex = vertex, .fragment = fragment});
    const auto es = gl_toolkit::ShaderProgram::build(
        {.vertex = to_es_source(vertex, gl_toolkit::BuildStage::vertex).text,
         .fragment = to_es_source(fragment, gl_toolkit::BuildStage::fragment).text});
    ASSERT_TRUE(std::holds_alternative<gl_toolkit::BuildError>(desktop));
    ASSERT_TRUE(std::holds_alternative<gl_toolkit::BuildError>(es));
    EXPECT_EQ(std::get<gl_toolkit::BuildError>(desktop).text.rfind("0:105(", 0), 0u)
        << std::get<gl_toolkit::BuildError>(desktop).text;
    EXPECT_EQ(std::get<gl_toolkit::BuildError>(es).text.rfind("0:105(", 0), 0u)
        << std::get<gl_toolkit::BuildError>(es).text;
}

// Both stages worked out on the driver: a uniform initialised differently in each is refused as the
// desktop's linker refuses it, and a value computed as NaN is noted with its file and line.
TEST_F(EsProgramTest, TheStagesValuesAreJudgedAcrossThePrograms) {
    const std::string vertex =
        "#version 330\nlayout(location = 0) in vec3 p;\nuniform float shared_k = 1.0;\n"
        "void main() { gl_Position = vec4(p * shared_k, 1.0); }\n";
    const std::string fragment =
        "#version 330\nuniform float shared_k = 2.0;\n\nuniform float odd = 0.0 / 0.0;\n"
        "out vec4 c;\nvoid main() { c = vec4(shared_k + odd); }\n";
    // The desktop linker refuses the pair, and the ES path must refuse it in the same words.
    EXPECT_TRUE(std::holds_alternative<gl_toolkit::BuildError>(
        gl_toolkit::ShaderProgram::build({.vertex = vertex, .fragment = fragment})));
    const EsSource es_vertex = to_es_source(vertex, gl_toolkit::BuildStage::vertex);
    const EsSource es_fragment = to_es_source(fragment, gl_toolkit::BuildStage::fragment);
    const gl_toolkit::ShaderProgram es =
        testing::build_program(es_fragment.text.c_str(), es_vertex.text.c_str());
    // Each stage evaluated alone succeeds; only the comparison across both stages finds the
    // disagreement.
    const auto vertex_values = evaluate_initial_values(es.program(), es_vertex, "v.vert");
    const auto fragment_values = evaluate_initial_values(es.program(), es_fragment, "f.frag");
    ASSERT_TRUE(std::holds_alternative<std::vector<UniformInitialiser>>(vertex_values));
    ASSERT_TRUE(std::holds_alternative<std::vector<UniformInitialiser>>(fragment_values));
    const StageInitialValues vertex_stage{"v.vert", es_vertex,
                                          std::get<std::vector<UniformInitialiser>>(vertex_values)};
    const StageInitialValues fragment_stage{
        "f.frag", es_fragment, std::get<std::vector<UniformInitialiser>>(fragment_values)};
    EXPECT_EQ(cross_stage_refusal(vertex_stage, fragment_stage),
              "initializers for uniform `shared_k' have differing values: v.vert, line 3, and "
              "f.frag, line 2");
    EXPECT_EQ(
        non_finite_notes(fragment_stage),
        std::vector<std::string>{
            "f.frag, line 4: the initial value of odd is NaN, as the browser's GL computes it"});
    // The vertex stage computes no NaN, so it has no notes.
    EXPECT_TRUE(non_finite_notes(vertex_stage).empty());
}

// The forms whose value is the same on every conforming implementation, one row each: the page's
// value is the desktop's, bit for bit. The others (division by zero, NaN's sign, functions out of
// their domain, shifts past the width, round of a half, the transcendental functions) are the
// browser's GL's own, as the README says.
TEST_F(EsProgramTest, EachExactFormGivesTheDesktopsBits) {
    const struct {
        const char* what;
        const char* declaration;  // of X
        const char* use;          // a float expression of X
        bool floats;
    } forms[] = {
        {"float arithmetic", "uniform float X = 0.1 + 0.2 * 3.0 - 1.0 / 8.0;", "X", true},
        {"a negative zero", "uniform float X = -0.0;", "X", true},
        {"exponents and tiny values", "uniform float X = 1.5e-38 * 0.5 + 3.4e38;", "X", true},
        {"int arithmetic", "uniform int X = -7 / 2 + 7 % 3 * 5 - (1 << 30);", "float(X)", false},
        {"uint arithmetic and wrapping", "uniform uint X = 4000000000u + 500000000u;", "float(X)",
         false},
        {"bit operations", "uniform int X = (0x0f0f & 0x00ff) | (5 ^ 3) | ~0 << 4;", "float(X)",
         false},
        {"shifts within the width", "uniform uint X = 0x80000000u >> 31u | 1u << 31;", "float(X)",
         false},
        {"a vector from scalars and a vector", "uniform vec4 X = vec4(vec2(1.5, -2.0), 3.25, 4.0);",
         "X.w", true},
        {"a matrix from a scalar", "uniform mat3 X = mat3(2.5);", "X[1][1]", true},
        {"a matrix from a larger matrix", "uniform mat2 X = mat2(mat3(1, 2, 3, 4, 5, 6, 7, 8, 9));",
         "X[1][1]", true},
        {"conversions", "uniform ivec4 X = ivec4(int(-2.9), int(2.9), int(true), int(7u));",
         "float(X.y)", false},
        {"a uint from a float", "uniform uint X = uint(3.9e9);", "float(X)", false},
        {"a bool vector from floats", "uniform bvec3 X = bvec3(vec3(0.0, -0.5, 2.0));",
         "X.y ? 1.0 : 0.0", false},
        {"swizzles", "uniform vec3 X = vec4(1.0, 2.0, 3.0, 4.0).wzx;", "X.x", true},
        {"a vector's component", "uniform float X = vec3(0.5, 0.25, 0.125)[2];", "X", true},
        {"a matrix's column", "uniform vec2 X = mat2(1.0, 2.0, 3.0, 4.0)[1];", "X.y", true},
        {"a comparison and a choice", "uniform float X = 1.0 < 2.0 && !(3 == 4) ? 0.75 : 0.5;", "X",
         true},
        {"roundEven", "uniform vec4 X = roundEven(vec4(2.5, 3.5, -2.5, 0.4999999));", "X.x", true},
        {"trunc, floor and ceil", "uniform vec3 X = vec3(trunc(-2.7), floor(-2.5), ceil(2.1));",
         "X.x", true},
        {"abs, sign, min, max and clamp",
         "uniform vec4 X = vec4(abs(-3.5), sign(-0.1), min(2.0, max(1.0, 1.5)), clamp(7.0, 0.0, "
         "1.0));",
         "X.x", true},
        {"int abs, sign, min, max and clamp",
         "uniform ivec4 X = ivec4(abs(-3), sign(-9), min(2, max(-1, 1)), clamp(7, 0, 5));",
         "float(X.x)", false},
        {"step", "uniform vec2 X = step(vec2(0.5), vec2(0.5, 0.49));", "X.x", true},
        {"relational functions", "uniform bvec3 X = lessThan(vec3(1.0, 2.0, 3.0), vec3(2.0));",
         "X.x ? 1.0 : 0.0", false},
        {"float and int bits",
         "uniform uvec2 X = uvec2(floatBitsToUint(-1.5), uint(floatBitsToInt(2.0)));", "float(X.x)",
         false},
        {"bits to a float", "uniform float X = uintBitsToFloat(0x3fc00000u) + intBitsToFloat(1);",
         "X", true},
        {"matrix arithmetic",
         "uniform mat2 X = mat2(1.0, 2.0, 3.0, 4.0) * mat2(0.5) + matrixCompMult(mat2(2.0), "
         "mat2(3.0)) - transpose(mat2(1.0, 0.0, 1.0, 0.0));",
         "X[0][1]", true},
    };
    // One program holds every form, X named after its row: each row's bits are compared.
    std::string declarations;
    // Starts at "0.0" so that every row can be appended as " + (...)".
    std::string uses = "0.0";
    // Replaces each X with x and the row number, so row 3's "float(X)" becomes "float(x3)". The
    // search resumes at the replacement, which holds a lowercase x, and no form has any other
    // capital X.
    const auto named = [](std::string text, std::size_t row) {
        for (std::size_t at = text.find('X'); at != std::string::npos; at = text.find('X', at))
            text.replace(at, 1, "x" + std::to_string(row));
        return text;
    };
    const std::size_t count = std::size(forms);
    for (std::size_t row = 0; row < count; ++row) {
        declarations += named(forms[row].declaration, row) + "\n";
        uses += " + (" + named(forms[row].use, row) + ")";
    }
    const std::string fragment = "#version 330\n" + declarations +
                                 "out vec4 colour;\nvoid main() { colour = vec4(" + uses + "); }\n";
    // Every form sits in one program, so a single build of both pairs covers all rows.
    const BuiltPair built = build_both(fragment);
    for (std::size_t row = 0; row < count; ++row) {
        SCOPED_TRACE(forms[row].what);
        const std::string name = "x" + std::to_string(row);
        EXPECT_EQ(held(built.es.program(), name, forms[row].floats),
                  held(built.desktop.program(), name, forms[row].floats));
    }
}

// The ES program has no uniform block left for WebGL to want a buffer for, used or not, and its
// members read zeros, as the desktop's unbound block does on this driver.
TEST_F(EsProgramTest, UniformBlocksLeaveNoBlockToBind) {
    // Params is declared but never read. Used is read through its instance name.
    const std::string fragment =
        "#version 330\nlayout(std140) uniform Params { float gain; };\n"
        "layout(std140) uniform Used { vec4 tint; } used;\nout vec4 colour;\n"
        "void main() { colour = used.tint; }\n";
    const std::string vertex = shipped("triangle.vert");
    const gl_toolkit::ShaderProgram desktop =
        testing::build_program(fragment.c_str(), vertex.c_str());
    const gl_toolkit::ShaderProgram es = testing::build_program(
        to_es_source(fragment, gl_toolkit::BuildStage::fragment).text.c_str(),
        to_es_source(vertex, gl_toolkit::BuildStage::vertex).text.c_str());
    GLint blocks = -1;
    gl::api.glGetProgramiv(desktop.program(), GL_ACTIVE_UNIFORM_BLOCKS, &blocks);
    // The desktop program keeps at least one block.
    EXPECT_GE(blocks, 1);
    gl::api.glGetProgramiv(es.program(), GL_ACTIVE_UNIFORM_BLOCKS, &blocks);
    // The ES program keeps no block at all.
    EXPECT_EQ(blocks, 0);
    // The member, looked up as used.tint, reads all zeros.
    EXPECT_EQ(held(es.program(), "used.tint", true), (std::array<std::uint32_t, 16>{}));
}

TEST_F(EsProgramTest, AStructureIsNamedWithItsLineAsAFormThePageCannotSet) {
    const std::string fragment =
        "#version 330\nstruct S { float x; float y; };\n\nuniform S s = S(1.0, 2.0);\n"
        "out vec4 colour;\nvoid main() { colour = vec4(s.x + s.y); }\n";
    const EsSource es_fragment = to_es_source(fragment, gl_toolkit::BuildStage::fragment);
    const EsSource es_vertex =
        to_es_source(shipped("triangle.vert"), gl_toolkit::BuildStage::vertex);
    const gl_toolkit::ShaderProgram es =
        testing::build_program(es_fragment.text.c_str(), es_vertex.text.c_str());
    const auto values = evaluate_initial_values(es.program(), es_fragment, "fixture.frag");
    ASSERT_TRUE(std::holds_alternative<InitialValuesError>(values));
    EXPECT_EQ(std::get<InitialValuesError>(values).description,
              "fixture.frag, line 4: the uniform s is a structure, whose initial value the page "
              "cannot set: give each member a uniform of its own");
}

// The evaluation leaves the context as it found it: the demo draws on after it.
TEST_F(EsProgramTest, TheEvaluationPutsBackWhatItBound) {
    GLint before[4] = {};
    // Set before the build; the evaluation inside must leave this exact viewport in place.
    gl::api.glViewport(3, 4, 50, 60);
    const BuiltPair built = build_both(
        "#version 330\nuniform float a = 2.0;\nout vec4 colour;\n"
        "void main() { colour = vec4(a); }\n");
    gl::player_api.glGetIntegerv(GL_VIEWPORT, before);
    EXPECT_EQ(std::vector<GLint>(before, before + 4), (std::vector<GLint>{3, 4, 50, 60}));
    GLint framebuffer = -1;
    // The default framebuffer is bound again and dithering is still enabled.
    gl::player_api.glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    EXPECT_EQ(framebuffer, 0);
    EXPECT_EQ(gl::player_api.glIsEnabled(GL_DITHER), GL_TRUE);
}

TEST_F(EsProgramTest, SetsEveryWidthOfVectorAndIgnoresANameTheLinkerRemoved) {
    const gl_toolkit::ShaderProgram program = testing::build_program(R"(#version 330
uniform float a;
uniform vec2 b;
uniform vec3 c;
uniform vec4 d;
out vec4 colour;
void main() { colour = vec4(a) + vec4(b, 0.0, 0.0) + vec4(c, 0.0) + d; }
)");
    // One initialiser for each vector width from 1 to 4, plus one for a name the program lacks.
    // That last one must be skipped without disturbing the others.
    set_initial_values(
        program.program(),
        {float_initialiser("a", {1.5f}), float_initialiser("b", {2.0f, 3.0f}),
         float_initialiser("c", {4.0f, 5.0f, 6.0f}),
         float_initialiser("d", {7.0f, 8.0f, 9.0f, 10.0f}), float_initialiser("removed", {11.0f})});
    const std::pair<const char*, std::vector<float>> expected[] = {
        {"a", {1.5f}},
        {"b", {2.0f, 3.0f}},
        {"c", {4.0f, 5.0f, 6.0f}},
        {"d", {7.0f, 8.0f, 9.0f, 10.0f}}};
    for (const auto& [name, values] : expected) {
        // Zero-filled; only the first values.size() components are compared.
        std::array<float, 4> got{};
        gl::player_api.glGetUniformfv(
            program.program(), gl::api.glGetUniformLocation(program.program(), name), got.data());
        EXPECT_EQ(std::vector<float>(got.begin(), got.begin() + values.size()), values) << name;
    }
}

}  // namespace
}  // namespace brelvik::glsl_es
