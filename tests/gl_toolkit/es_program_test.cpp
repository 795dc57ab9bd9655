// The WebGL 2 path on a real driver: the ES forms of the shaders build, start with the desktop's
// initial values, and list the same uniform rows as the program-interface queries.
#include <gtest/gtest.h>

#include <array>

#include "es_functions.hpp"
#include "gl_toolkit/es_source.hpp"
#include "gl_toolkit/nul_terminated.hpp"
#include "gl_toolkit/uniform_info.hpp"
#include "import_utils/file_loader.hpp"
#include "offscreen_gl.hpp"
#include "support/fixture_shaders.hpp"
#include "support/gl_context.hpp"

namespace brelvik::gl_toolkit {
namespace {

using offscreen::tool_api;

// Builds the path from BRELVIK_SOURCE_DIR plus the fixed shader directory and the given file name,
// so the tests read the same shader files as the build tree holds.
std::string shipped(const char* name) {
    return import_utils::load_shader_source(
        std::string(BRELVIK_SOURCE_DIR).append("/src/tavolune/shaders/").append(name));
}

// On an EsSourceError this records a non-fatal failure with its description, then std::get on the
// wrong alternative throws std::bad_variant_access, which ends the test there; on success the
// converted text and initialisers are moved out.
EsSource es_of(const std::string& glsl) {
    auto converted = to_es_source(glsl);
    if (auto* error = std::get_if<EsSourceError>(&converted)) ADD_FAILURE() << error->description;
    return std::get<EsSource>(std::move(converted));
}

// Each declared kind (float, vector, integer and unsigned vectors, matrix, sampler, array and a
// std140 block) is read in main, so the linker keeps every one active and both listings have rows
// of each kind to compare.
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

// The ES listing must give the same rows, in the same order, as list_active_uniforms for each
// fragment: name, type text, location and current values all match.
TEST_F(EsProgramTest, ListsTheRowsOfTheProgramInterfaceQueries) {
    const std::string fragments[] = {many_kinds, shipped("tav-balls.frag"),
                                     shipped("tav-fractals.frag")};
    for (const std::string& fragment : fragments) {
        const ShaderProgram program = testing::build_program(fragment.c_str());
        const auto expected = list_active_uniforms(program.program());
        const auto listed = list_active_uniforms_es(program.program());
        // Asserting the sizes first keeps the index loop below inside both vectors; the emptiness
        // check stops a pair of empty listings from passing vacuously.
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

// The driver compiles the ES forms as ES, which refuses what GLSL ES does not allow; each program
// then holds, before any frame, exactly what the desktop program's initialisers gave it.
TEST_F(EsProgramTest, TheDemosEsProgramsStartWithTheDesktopsInitialValues) {
    // The desktop program is built from the shipped sources as they are, and the ES program from
    // their converted forms, with the same vertex shader for each fragment.
    const std::string vertex = shipped("triangle.vert");
    for (const char* name : {"tav-balls.frag", "tav-fractals.frag"}) {
        SCOPED_TRACE(name);
        const std::string fragment = shipped(name);
        const ShaderProgram desktop = testing::build_program(fragment.c_str(), vertex.c_str());
        EsSource es_fragment = es_of(fragment);
        const EsSource es_vertex = es_of(vertex);
        const ShaderProgram es =
            testing::build_program(es_fragment.text.c_str(), es_vertex.text.c_str());
        // Every uniform starts at 0 in ES; the uniforms that the rows of the two tables share all
        // get the desktop's values only once the initial values are set.
        set_initial_values(es.program(), es_fragment.initialisers);
        // Both programs must report the same number of active uniforms before their rows are
        // matched by name.
        ASSERT_EQ(es.uniforms().size(), desktop.uniforms().size());
        int compared = 0;
        for (const UniformInfo& row : desktop.uniforms()) {
            // Only float and float vec3 rows are compared, the types the converted initialisers
            // cover in these shaders.
            if (row.type_name != "float" && row.type_name != "float vec3") continue;
            // Both arrays start zeroed and hold three floats: a float uniform fills only element
            // 0, leaving elements 1 and 2 at 0 on both sides, so one array comparison serves both
            // widths.
            std::array<float, 3> wanted{};
            std::array<float, 3> got{};
            tool_api.glGetUniformfv(desktop.program(), row.location, wanted.data());
            const std::string terminated = to_nul_terminated(row.name);
            // Locations may differ between the two programs, so the ES location is looked up again
            // by the row's name, converted to a nul-terminated string for the C call.
            const GLint location = gl::api.glGetUniformLocation(es.program(), terminated.c_str());
            tool_api.glGetUniformfv(es.program(), location, got.data());
            EXPECT_EQ(got, wanted) << row.name;
            ++compared;
        }
        // At least five compared rows per shader show that the type filter did not skip
        // everything.
        EXPECT_GE(compared, 5);
    }
}

TEST_F(EsProgramTest, SetsEveryWidthOfVectorAndIgnoresANameTheLinkerRemoved) {
    const ShaderProgram program = testing::build_program(R"(#version 330
uniform float a;
uniform vec2 b;
uniform vec3 c;
uniform vec4 d;
out vec4 colour;
void main() { colour = vec4(a) + vec4(b, 0.0, 0.0) + vec4(c, 0.0) + d; }
)");
    // Each vector width from 1 to 4 is set; "removed" names no uniform in this shader, and the
    // test only requires that the call completes and the four declared uniforms hold their values.
    set_initial_values(program.program(), {{"a", {1.5f}},
                                           {"b", {2.0f, 3.0f}},
                                           {"c", {4.0f, 5.0f, 6.0f}},
                                           {"d", {7.0f, 8.0f, 9.0f, 10.0f}},
                                           {"removed", {11.0f}}});
    const std::pair<const char*, std::vector<float>> expected[] = {
        {"a", {1.5f}},
        {"b", {2.0f, 3.0f}},
        {"c", {4.0f, 5.0f, 6.0f}},
        {"d", {7.0f, 8.0f, 9.0f, 10.0f}}};
    for (const auto& [name, values] : expected) {
        std::array<float, 4> got{};
        tool_api.glGetUniformfv(program.program(),
                                gl::api.glGetUniformLocation(program.program(), name), got.data());
        // Only the first values.size() of the four zeroed floats are compared; for b, got[0] and
        // got[1] must be 2.0 and 3.0.
        EXPECT_EQ(std::vector<float>(got.begin(), got.begin() + values.size()), values) << name;
    }
}

}  // namespace
}  // namespace brelvik::gl_toolkit
