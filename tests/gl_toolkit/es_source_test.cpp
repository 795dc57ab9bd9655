// The desktop-to-ES rewrite: version line, precision, uniform initialisers, and what it leaves.
#include "gl_toolkit/es_source.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "import_utils/file_loader.hpp"

namespace brelvik::gl_toolkit {
namespace {

// Every converted text starts with these three lines, which is why each shipped shader below gains
// exactly three newlines.
constexpr const char* header = "#version 300 es\nprecision highp float;\nprecision highp int;\n";

// The header, then the rest.
std::string after_header(const char* rest) { return std::string(header).append(rest); }

// A trace label, the desktop input, the exact ES text expected, and the initialisers expected in
// declaration order.
struct Case {
    const char* what;
    const char* glsl;
    std::string es;
    std::vector<UniformInitialiser> initialisers;
};

TEST(EsSource, RewritesTheVersionAddsPrecisionAndCarriesTheInitialisers) {
    // Values become floats: the int literal 1 gives 1.0f, the f suffix is accepted, and vec2(0.5)
    // repeats its one value into both components.
    const Case cases[] = {
        {"a version line",
         "#version 330\nvoid main() {}\n",
         after_header("#line 2\nvoid main() {}\n"),
         {}},
        {"a profile and CRLF line endings",
         "#version 330 core\r\nvoid main() {}\r\n",
         after_header("#line 2\nvoid main() {}\r\n"),
         {}},
        {"no version line", "void main() {}\n", after_header("#line 1\nvoid main() {}\n"), {}},
        {"a comment above the version",
         "// Lit.\n#version 330\nout vec4 c;\n",
         std::string("// Lit.\n").append(header).append("#line 3\nout vec4 c;\n"),
         {}},
        {"a float",
         "#version 330\nuniform float gain = 2.0;\n",
         after_header("#line 2\nuniform float gain;\n"),
         {{"gain", {2.0f}}}},
        {"a vec3, an int literal and a suffix",
         "#version 330\nuniform vec3 light = vec3(1.0, 1, 1.3f);\n",
         after_header("#line 2\nuniform vec3 light;\n"),
         {{"light", {1.0f, 1.0f, 1.3f}}}},
        {"one value for every component, a precision qualifier, a signed exponent",
         "#version 330\nuniform vec2 offset=vec2(0.5);\nuniform highp float k = -1.5e-1;\n",
         after_header("#line 2\nuniform vec2 offset;\nuniform highp float k;\n"),
         {{"offset", {0.5f, 0.5f}}, {"k", {-0.15f}}}},
        {"an initialiser over lines keeps the line count",
         "#version 330\nuniform vec4 tint = vec4(1.0,\n  2.0,\n  3.0, 4.0);\nfloat x;\n",
         after_header("#line 2\nuniform vec4 tint\n\n;\nfloat x;\n"),
         {{"tint", {1.0f, 2.0f, 3.0f, 4.0f}}}},
        {"comments, blocks, plain uniforms and other words are left",
         "#version 330\n// uniform float a = 1.0;\n/* uniform float b = 1.0;\n*/\nuniform float "
         "ms;\n"
         "uniform Settings { float gain; };\nfloat myuniform = 1.0;\n",
         after_header("#line 2\n// uniform float a = 1.0;\n/* uniform float b = 1.0;\n*/\n"
                      "uniform float ms;\nuniform Settings { float gain; };\n"
                      "float myuniform = 1.0;\n"),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto converted = to_es_source(c.glsl);
        // The streamed operand runs only when the assertion fails, when converted holds an
        // EsSourceError, so that std::get is always valid.
        ASSERT_TRUE(std::holds_alternative<EsSource>(converted))
            << std::get<EsSourceError>(converted).description;
        EXPECT_EQ(std::get<EsSource>(converted).text, c.es);
        EXPECT_EQ(std::get<EsSource>(converted).initialisers, c.initialisers);
    }
}

TEST(EsSource, RefusesAnInitialiserThatTheProgramCannotSet) {
    // Refused are an int type, an array, a vec3 given two values, an expression, a vec3
    // constructor for a vec2, and two declarators in one statement.
    const char* refused[] = {
        "uniform int count = 3;",           "uniform float weights[2] = float[2](1.0, 2.0);",
        "uniform vec3 v = vec3(1.0, 2.0);", "uniform float s = 2.0 * 3.0;",
        "uniform vec2 w = vec3(1.0);",      "uniform float a = 1.0, b = 2.0;",
    };
    for (const char* declaration : refused) {
        SCOPED_TRACE(declaration);
        const auto converted =
            to_es_source(std::string("#version 330\n").append(declaration).append("\n"));
        ASSERT_TRUE(std::holds_alternative<EsSourceError>(converted));
        const std::string& description = std::get<EsSourceError>(converted).description;
        // The description must quote the whole declaration verbatim in double quotes, for example
        // "\"uniform int count = 3;\"".
        EXPECT_NE(description.find(std::string("\"").append(declaration).append("\"")),
                  std::string::npos)
            << description;
    }
}

// The shipped shaders: three more lines each, and the initialisers their declarations give.
TEST(EsSource, TheDemosShadersKeepTheirLinesAndGiveTheirInitialValues) {
    struct Shipped {
        const char* name;
        std::vector<UniformInitialiser> initialisers;
    };
    // The expected initialisers follow each file's declaration order; a file with no initialised
    // uniform expects an empty list.
    const Shipped shipped[] = {
        {"triangle.vert", {}},
        {"tav-balls.frag", {{"light_direction", {1.0f, 1.0f, 1.3f}}, {"blendunit", {1.0f}}}},
        {"tav-fractals.frag",
         {{"juliaXunit", {2.0f}},
          {"juliaYunit", {2.0f}},
          {"phoenixXunit", {0.0f}},
          {"phoenixYunit", {0.0f}},
          {"mixunit", {0.0f}}}},
    };
    for (const Shipped& file : shipped) {
        SCOPED_TRACE(file.name);
        const std::string glsl = import_utils::load_shader_source(
            std::string(BRELVIK_SOURCE_DIR).append("/src/tavolune/shaders/").append(file.name));
        const auto converted = to_es_source(glsl);
        ASSERT_TRUE(std::holds_alternative<EsSource>(converted));
        const EsSource& es = std::get<EsSource>(converted);
        // The header adds three newlines, and the #line directive takes the version line's place
        // one for one.
        EXPECT_EQ(std::count(es.text.begin(), es.text.end(), '\n'),
                  std::count(glsl.begin(), glsl.end(), '\n') + 3);
        // rfind at position 0 is a starts-with test: the header is the very first text of each
        // converted file.
        EXPECT_EQ(es.text.rfind(header, 0), 0u);
        EXPECT_EQ(es.initialisers, file.initialisers);
    }
}

}  // namespace
}  // namespace brelvik::gl_toolkit
