// The desktop-to-ES rewrite: line ends, comments, version, precision, the initialisers cut out and
// kept for the evaluator, and what it leaves.
#include "glsl_es/es_source.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "import_utils/file_loader.hpp"

namespace brelvik::glsl_es {
namespace {

constexpr const char* precision = "precision highp float;\nprecision highp int;\n";

// Appended one by one: a chain over temporaries draws a false -Warray-bounds from GCC 12.
std::string es(const char* before_precision, const char* after) {
    std::string text = before_precision;
    text += precision;
    text += after;
    return text;
}

struct Case {
    const char* what;
    const char* glsl;
    std::string es;
    std::vector<EsInitialised> initialised;
};

TEST(EsSource, OpensWithTheVersionPutsPrecisionAfterTheDirectivesAndCutsTheInitialisers) {
    const Case cases[] = {
        {"a version line",
         "#version 330\nvoid main() {}\n",
         es("#version 300 es\n", "#line 2\nvoid main() {}\n"),
         {}},
        {"a profile and CRLF line endings",
         "#version 330 core\r\nvoid main() {}\r\n",
         es("#version 300 es\n", "#line 2\nvoid main() {}\n"),
         {}},
        {"CR alone ends a line too",
         "#version 330\rout vec4 c;\rvoid main() {}\r",
         es("#version 300 es\n", "#line 2\nout vec4 c;\nvoid main() {}\n"),
         {}},
        {"a comment and a blank line above the version",
         "// Lit.\n\n#version 330\nout vec4 c;\n",
         es("#version 300 es\n#line 1\n       \n\n\n", "#line 4\nout vec4 c;\n"),
         {}},
        {"a blank line before the version: one version line, the blank lines kept",
         "\n#version 330\nout vec4 c;\n",
         es("#version 300 es\n#line 1\n\n\n", "#line 3\nout vec4 c;\n"),
         {}},
        {"an extension inside a conditional after the version",
         "#version 330\n#ifdef GL_ES\n#extension GL_X : enable\n#endif\nout vec4 c;\n",
         es("#version 300 es\n#ifdef GL_ES\n#extension GL_X : enable\n#endif\n",
            "#line 5\nout vec4 c;\n"),
         {}},
        {"an extension after the version",
         "#version 330\n#extension GL_X : enable\nout vec4 c;\n",
         es("#version 300 es\n#extension GL_X : enable\n", "#line 3\nout vec4 c;\n"),
         {}},
        {"a block comment opened on the version line",
         "#version 330 /* one\ntwo */\nout vec4 c;\n",
         es("#version 300 es\n      \n", "#line 3\nout vec4 c;\n"),
         {}},
        {"precision stays out of a conditional",
         "#version 330\n#ifdef GL_ES\nprecision mediump float;\n#endif\nout vec4 c;\n",
         es("#version 300 es\n",
            "#line 2\n#ifdef GL_ES\nprecision mediump float;\n#endif\n"
            "out vec4 c;\n"),
         {}},
        {"an opaque type gets a default precision where its word is used, in a fixed order",
         "#version 330\nuniform usampler3D u;\nuniform sampler2DShadow s;\nuniform sampler2D t;\n",
         es("#version 300 es\n",
            "precision highp sampler2D;\nprecision highp sampler2DShadow;\n"
            "precision highp usampler3D;\n#line 2\n"
            "uniform usampler3D u;\nuniform sampler2DShadow s;\nuniform sampler2D t;\n"),
         {}},
        {"a float",
         "#version 330\nuniform float gain = 2.0;\n",
         es("#version 300 es\n", "#line 2\nuniform float gain;\n"),
         {{"gain", 2}}},
        {"any expression, several declarators, an array",
         "#version 330\nuniform float a = 0.5 * 2.0, b, c = SCALE;\nuniform int w[2] = "
         "int[2](1, 2);\n",
         es("#version 300 es\n", "#line 2\nuniform float a, b, c;\nuniform int w[2];\n"),
         {{"a", 2}, {"c", 2}, {"w", 3}}},
        {"an array sized by its initialiser gets the constructor's size",
         "#version 330\nuniform float w[] = float[](1.0, max(2.0, 3.0), 4.0), v[ ] = "
         "float[2](w[0], 1.0);\n"
         "uniform vec2 p[] = vec2[](vec2(1.0, 2.0));\n",
         es("#version 300 es\n", "#line 2\nuniform float w[3], v[2];\nuniform vec2 p[1];\n"),
         {{"w", 2}, {"v", 2}, {"p", 3}}},
        {"a comment inside the declaration",
         "#version 330\nuniform vec3 v /* x */ = vec3(1.0, /* y */ 2.0, 3.0);\n",
         es("#version 300 es\n", "#line 2\nuniform vec3 v;\n"),
         {{"v", 2}}},
        {"declarations in both branches of a conditional",
         "#version 330\n#if 0\nuniform float k = 5.0;\n#else\nuniform float k = 1.0;\n#endif\n",
         es("#version 300 es\n",
            "#line 2\n#if 0\nuniform float k;\n#else\nuniform float k;\n#endif\n"),
         {{"k", 3}, {"k", 5}}},
        {"an initialiser over lines keeps the line count",
         "#version 330\nuniform vec4 tint = vec4(1.0,\n  2.0,\n  3.0, 4.0);\nfloat x;\n",
         es("#version 300 es\n", "#line 2\nuniform vec4 tint\n\n;\nfloat x;\n"),
         {{"tint", 2}}},
        {"comments, blocks, plain uniforms, directives and other words are left",
         "#version 330\n// uniform float a = 1.0;\nuniform float ms;\n"
         "uniform Settings { float gain; };\nfloat myuniform = 1.0;\n"
         "#define DECLARE uniform float d = 1.0;\nuniform float = 1.0;\n",
         es("#version 300 es\n                         \n",
            "#line 3\nuniform float ms;\n"
            "                   uniform float gain;   \nfloat myuniform = 1.0;\n"
            "#define DECLARE uniform float d = 1.0;\n"
            "uniform float = 1.0;\n"),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const EsSource converted = to_es_source(c.glsl, gl_toolkit::BuildStage::fragment);
        EXPECT_EQ(converted.text, c.es);
        EXPECT_EQ(converted.initialised, c.initialised);
        EXPECT_EQ(converted.evaluator.empty(), c.initialised.empty());
    }
}

// A uniform block becomes plain uniforms, or a struct's uniform when it has an instance name: WebGL
// draws nothing while a block has no buffer. Every line keeps its number.
TEST(EsSource, UniformBlocksBecomePlainUniforms) {
    const EsSource converted = to_es_source(
        "#version 330\nlayout(std140) uniform Params {\n  float gain;\n  layout(row_major) mat2 "
        "m;\n};\n"
        "layout(std140, row_major)\nuniform Named { vec2 a, b; } named[2];\n",
        gl_toolkit::BuildStage::fragment);
    EXPECT_EQ(
        converted.text,
        es("#version 300 es\n",
           "#line 2\n"
           "                               \n  uniform float gain;\n  uniform                   "
           "mat2 m;\n  \n"
           "struct brelvik_block_Named {                         \n"
           "                vec2 a, b; }; uniform brelvik_block_Named named[2];           \n"));
}

// What the desktop refuses in the version line, the page refuses too: the ES text is then only an
// #error at the line, which the browser's compiler reports with the line's number.
TEST(EsSource, RefusesTheVersionLinesThatTheDesktopRefuses) {
    const struct {
        const char* glsl;
        const char* line_and_reason;
    } cases[] = {
        {"void main() {}\n",
         "1\n#error the file has no version line, so the desktop reads it as GLSL 1.10, older "
         "than the page takes: it takes 1.40 to 4.50, as version 330 in the first line"},
        {"\n// A comment.\n#version 460\nout vec4 c;\n", "3\n#error GLSL 4.60 is not supported"},
        {"#version 331\n", "1\n#error GLSL 3.31 is not supported"},
        {"#version 330 garbage\nout vec4 c;\n",
         "1\n#error garbage is not a valid shading language profile; if present, it must be core"},
        {"#version 330 core extra\n", "1\n#error the version line goes on after the profile"},
        {"#version 140 core\n", "1\n#error illegal text following version number"},
        {"#version 120\n",
         "1\n#error GLSL 1.20 is older than the page takes: it takes 1.40 to 4.50"},
        {"#version 130\n",
         "1\n#error GLSL 1.30 is older than the page takes: it takes 1.40 to 4.50"},
        {"#version\n", "1\n#error the version line names no version number"},
        {"#version abc\n", "1\n#error the version line names no version number"},
        {"#version 330 es\n", "1\n#error GLSL ES 3.30 is not supported"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.glsl);
        const EsSource converted = to_es_source(c.glsl, gl_toolkit::BuildStage::fragment);
        EXPECT_EQ(converted.text,
                  std::string("#version 300 es\n#line ") + c.line_and_reason + "\n");
        EXPECT_TRUE(converted.evaluator.empty());
        EXPECT_FALSE(converted.written_as_es);
    }
}

// A GLSL ES source is compiled as written, so that the browser refuses what the desktop's ES
// compiler refuses (no precision, an initialiser); the versions that the desktop takes are
// rewritten.
TEST(EsSource, PassesGlslEsOnAsWrittenAndRewritesEveryDesktopVersionTaken) {
    for (const char* glsl : {"#version 300 es\r\nout vec4 c; // no precision\r\n",
                             "#version 300 es\nuniform float k = 1.0;\n", "#version 100\n",
                             "#version 310 es\n", " # version 320 es\n"}) {
        SCOPED_TRACE(glsl);
        const EsSource converted = to_es_source(glsl, gl_toolkit::BuildStage::fragment);
        EXPECT_EQ(converted.text, glsl);
        EXPECT_TRUE(converted.initialised.empty());
        EXPECT_TRUE(converted.written_as_es);
    }
    for (const char* glsl :
         {"#version 140\nout vec4 c;\n", "#version 150 compatibility\nout vec4 c;\n",
          "#version 450 core\nout vec4 c;\n", "#  version   400\nout vec4 c;\n"}) {
        SCOPED_TRACE(glsl);
        const EsSource converted = to_es_source(glsl, gl_toolkit::BuildStage::fragment);
        EXPECT_EQ(converted.text, es("#version 300 es\n", "#line 2\nout vec4 c;\n"));
        EXPECT_FALSE(converted.written_as_es);
    }
}

// A #line of the source's own keeps counting in the page's #lines after it, as the desktop counts.
TEST(EsSource, TheSourcesOwnLineNumbersRuleThePagesLines) {
    const EsSource converted = to_es_source(
        "#version 330\n#line 100\n#define A\nout vec4 c;\nuniform float k = 1.0;\n#line 7\n"
        "uniform float j = 2.0;\n",
        gl_toolkit::BuildStage::fragment);
    EXPECT_EQ(converted.text, es("#version 300 es\n#line 100\n#define A\n",
                                 "#line 101\nout vec4 c;\nuniform float k;\n#line 7\n"
                                 "uniform float j;\n"));
    EXPECT_NE(converted.evaluator.find("#define BRELVIK_INIT_0\n#line 102\n"), std::string::npos);
    EXPECT_NE(converted.evaluator.find("#define BRELVIK_INIT_1\n#line 7\n"), std::string::npos);
    // The file's own lines name the declarations in the page's messages.
    EXPECT_EQ(converted.initialised, (std::vector<EsInitialised>{{"k", 5}, {"j", 7}}));
}

// Each initialiser's very text becomes a const beside its uniform, marked by a macro that the
// preprocessor keeps or drops with it; the stage's interface becomes plain variables.
TEST(EsSource, TheEvaluatorKeepsEachInitialiserAsAConstWithItsMarker) {
    const EsSource converted = to_es_source(
        "#version 330\nuniform float gain = 2.0 * 0.5, x[2] = float[2](1.0, 2.0); // why\n"
        "out vec4 c;\n",
        gl_toolkit::BuildStage::fragment);
    const std::string& evaluator = converted.evaluator;
    const std::string header = es("#version 300 es\n", "");
    ASSERT_EQ(evaluator.rfind(header, 0), 0u) << evaluator;
    // What stands before the source's own first line: the one output the values are read from,
    // the stage's interface turned into plain variables, main out of the way, and a check of
    // each type an initialiser may give, which takes its integer forms as well.
    const std::size_t source_begins = evaluator.find("#line 2\n");
    ASSERT_NE(source_begins, std::string::npos) << evaluator;
    const std::string preamble = evaluator.substr(header.size(), source_begins - header.size());
    std::vector<std::string> wanted = {"layout(location = 0) out highp vec4 brelvik_bits;\n",
                                       "#define main brelvik_scene_main\n"};
    for (const char* qualifier : {"in", "out", "flat", "smooth", "centroid"})
        wanted.push_back(std::string("#define ") + qualifier + "\n");
    for (const char* type : {"float", "vec2", "vec3", "vec4"}) {
        const std::string name = type;
        const std::string integer = name == "float" ? "int" : "i" + name;
        const std::string unsigned_integer = name == "float" ? "uint" : "u" + name;
        for (const std::string& form : {name, integer, unsigned_integer})
            wanted.push_back("void brelvik_" + name + "_from(" + form + " v) {}");
    }
    for (const std::string& piece : wanted)
        EXPECT_NE(preamble.find(piece), std::string::npos) << piece << " in\n" << preamble;
    // Nothing of the stage's own: no uniform, no main of its own, no #line into the source.
    EXPECT_EQ(preamble.find("uniform"), std::string::npos) << preamble;
    EXPECT_EQ(preamble.find("void main"), std::string::npos) << preamble;
    EXPECT_EQ(preamble.find("#line"), std::string::npos) << preamble;
    EXPECT_EQ(evaluator.substr(source_begins),
              "#line 2\n"
              "uniform float gain, x[2]; const float brelvik_init_0 = float(2.0 * 0.5); void "
              "brelvik_check_0() { brelvik_float_from(2.0 * 0.5); } const float "
              "brelvik_init_1[2] = float[2](1.0, 2.0);\n#define BRELVIK_INIT_0\n"
              "#define BRELVIK_INIT_1\n#line 2\n       \nout vec4 c;\n");
    const EsSource vertex = to_es_source("#version 330\nuniform float k = 1.0;\nvoid main() {}\n",
                                         gl_toolkit::BuildStage::vertex);
    EXPECT_NE(vertex.evaluator.find("#define gl_Position brelvik_position\n"), std::string::npos);
    EXPECT_EQ(converted.evaluator.find("gl_Position"), std::string::npos);
}

// The evaluator drops the layout of the stage's inputs and outputs with them, and keeps every
// other, lists included; the ES text keeps them all.
TEST(EsSource, TheEvaluatorDropsOnlyTheInterfacesLayouts) {
    const EsSource converted = to_es_source(
        "#version 330\nlayout(location = 0) in vec3 p;\nlayout (location=1) flat out int n;\n"
        "layout(std140, row_major) uniform;\nuniform float k = 1.0;\n",
        gl_toolkit::BuildStage::vertex);
    EXPECT_NE(converted.text.find("\nlayout(location = 0) in vec3 p;\nlayout (location=1) flat out "
                                  "int n;\nlayout(std140, row_major) uniform;\n"),
              std::string::npos);
    const std::string blanked = "\n" + std::string(21, ' ') + "in vec3 p;\n" +
                                std::string(20, ' ') +
                                "flat out int n;\nlayout(std140, row_major) uniform;\n";
    EXPECT_NE(converted.evaluator.find(blanked), std::string::npos) << converted.evaluator;
    EXPECT_EQ(converted.evaluator.find("#define layout"), std::string::npos);
}

// The shipped shaders: three more lines each, and the uniforms that their declarations initialise.
TEST(EsSource, TheDemosShadersKeepTheirLinesAndNameTheirInitialisedUniforms) {
    struct Shipped {
        const char* name;
        gl_toolkit::BuildStage stage;
        std::vector<EsInitialised> initialised;
    };
    const Shipped shipped[] = {
        {"triangle.vert", gl_toolkit::BuildStage::vertex, {}},
        {"tav-balls.frag",
         gl_toolkit::BuildStage::fragment,
         {{"light_direction", 13}, {"blendunit", 15}}},
        {"tav-fractals.frag",
         gl_toolkit::BuildStage::fragment,
         {{"juliaXunit", 15},
          {"juliaYunit", 16},
          {"phoenixXunit", 17},
          {"phoenixYunit", 18},
          {"mixunit", 19}}},
    };
    for (const Shipped& file : shipped) {
        SCOPED_TRACE(file.name);
        const std::string glsl = import_utils::load_shader_source(
            std::string(BRELVIK_SOURCE_DIR).append("/src/tavolune/shaders/").append(file.name));
        const EsSource converted = to_es_source(glsl, file.stage);
        EXPECT_EQ(std::count(converted.text.begin(), converted.text.end(), '\n'),
                  std::count(glsl.begin(), glsl.end(), '\n') + 3);
        EXPECT_EQ(converted.text.rfind("#version 300 es\n", 0), 0u);
        EXPECT_EQ(converted.initialised, file.initialised);
    }
}

}  // namespace
}  // namespace brelvik::glsl_es
