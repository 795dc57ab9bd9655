// A program built for a dialect: what it keeps of its initial values, and every failure blamed on
// its text, in the demo's words.
#include "glsl_es/dialect_program.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "gl/player_functions.hpp"
#include "support/gl_context.hpp"

namespace brelvik::glsl_es {
namespace {

using gl_toolkit::BuildStage;
using gl_toolkit::Dialect;

const ProgramPaths paths{"v.vert", "f.frag"};

// The vertex stage feeds attribute 0. The fragment gives k an initialiser of 3.0, the value every
// build should hold.
constexpr const char* vertex =
    "#version 330\nlayout(location = 0) in vec3 p;\n"
    "void main() { gl_Position = vec4(p, 1.0); }\n";
constexpr const char* fragment =
    "#version 330\nuniform float k = 3.0;\nout vec4 c;\n"
    "void main() { c = vec4(k); }\n";

class DialectProgramTest : public testing::GlTest {};

// The current value of k in the program. The -1 stays if the query writes nothing.
float value_of_k(const gl_toolkit::ShaderProgram& program) {
    float value = -1.0f;
    gl::player_api.glGetUniformfv(program.program(),
                                  gl::api.glGetUniformLocation(program.program(), "k"), &value);
    return value;
}

// The desktop keeps only when asked, so the demo's own programs make no GL call for it; ES always
// keeps, as its values are had no other way. What is kept is what the initialiser gives.
TEST_F(DialectProgramTest, KeepsTheInitialValuesWhereAPlayerNeedsThem) {
    struct Case {
        Dialect dialect;
        InitialValuesKept kept;
        bool has_state;
    };
    // Only the desktop build that was not asked to keep values has no stored state.
    const Case cases[] = {{Dialect::desktop, InitialValuesKept::none, false},
                          {Dialect::desktop, InitialValuesKept::kept, true},
                          {Dialect::es, InitialValuesKept::none, true},
                          {Dialect::es, InitialValuesKept::kept, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dialect == Dialect::es ? "ES" : "desktop") +
                     (c.kept == InitialValuesKept::kept ? ", kept" : ", none asked"));
        auto built =
            build_program({.vertex = vertex, .fragment = fragment}, paths, c.dialect, c.kept);
        auto* program = std::get_if<gl_toolkit::ShaderProgram>(&built);
        ASSERT_NE(program, nullptr) << std::get<ProgramError>(built).description;
        EXPECT_EQ(program->has_initial_state(), c.has_state);
        // k holds 3.0 straight after the build in every case, whether or not state is kept.
        EXPECT_EQ(value_of_k(*program), 3.0f);
        // Without kept state there is nothing to restore, so the overwrite below is skipped.
        if (!c.has_state) continue;
        gl::api.glUseProgram(program->program());
        // glUniform writes to the program in use, hence the glUseProgram above. Setting k to 0.5
        // gives the restore something to undo.
        gl::api.glUniform1f(gl::api.glGetUniformLocation(program->program(), "k"), 0.5f);
        program->restore_initial_state();
        EXPECT_EQ(value_of_k(*program), 3.0f);
    }
}

TEST_F(DialectProgramTest, EachFailureIsBlamedOnItsTextInBothDialects) {
    // Outside a comment, which the rewrite to ES blanks.
    const std::string nul("a\0b\n", 4);
    // Initialises the fragment's k to another value.
    const std::string vertex_with_k =
        "#version 330\nlayout(location = 0) in vec3 p;\nuniform float k = 1.0;\n"
        "void main() { gl_Position = vec4(p * k, 1.0); }\n";
    struct Case {
        const char* what;
        std::string vertex;
        std::string fragment;
        BuildStage blamed;
        std::string said;  // what the description holds
        // False for cases checked only in ES, whose expected text comes from the page's own checks
        // rather than the desktop driver.
        bool desktop = true;
    };
    // With a NUL in both texts, the vertex stage is the one blamed. In the disagreeing stages the
    // vertex sets k to 1.0 against the fragment's 3.0, so the link is blamed.
    const Case cases[] = {
        {"a compile failure", vertex, "#version 330\nvoid main() { nope }\n", BuildStage::fragment,
         "cannot build the program of f.frag: \""},
        {"a NUL byte in the fragment text", vertex, fragment + nul, BuildStage::fragment,
         "holds a NUL byte"},
        {"a NUL byte in the vertex text", vertex + nul, fragment, BuildStage::vertex,
         "holds a NUL byte"},
        {"a NUL byte in both", vertex + nul, fragment + nul, BuildStage::vertex,
         "holds a NUL byte"},
        {"a value the page cannot set", vertex,
         "#version 330\nstruct S { float x; };\nuniform S s = S(1.0);\nout vec4 c;\n"
         "void main() { c = vec4(s.x); }\n",
         BuildStage::fragment, "f.frag, line 3: the uniform s is a structure", false},
        {"stages that disagree", vertex_with_k, fragment, BuildStage::link,
         "initializers for uniform `k' have differing values"},
        {"stages that disagree, named with both files by the page", vertex_with_k, fragment,
         BuildStage::link,
         "cannot build the program of f.frag: initializers for uniform `k' have differing "
         "values: v.vert, line 3, and f.frag, line 2",
         false},
    };
    for (const Case& c : cases) {
        for (const Dialect dialect : {Dialect::desktop, Dialect::es}) {
            if (dialect == Dialect::desktop && !c.desktop) continue;
            SCOPED_TRACE(std::string(c.what) + (dialect == Dialect::es ? ", ES" : ", desktop"));
            // Every case asks to keep initial values, so the checks on them run in both dialects.
            auto built = build_program({.vertex = c.vertex, .fragment = c.fragment}, paths, dialect,
                                       InitialValuesKept::kept);
            const auto* error = std::get_if<ProgramError>(&built);
            ASSERT_NE(error, nullptr);
            EXPECT_EQ(error->stage, c.blamed) << error->description;
            // A substring match: the expected text is part of the description, not all of it.
            EXPECT_NE(error->description.find(c.said), std::string::npos) << error->description;
        }
    }
}

}  // namespace
}  // namespace brelvik::glsl_es
