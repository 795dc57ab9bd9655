// Program building on a real context: call order, error texts, and what is left alive.
#include "gl_toolkit/shader_program.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "diagnostics/fatal_error.hpp"
#include "support/fixture_shaders.hpp"
#include "support/gl_call_text.hpp"
#include "support/gl_context.hpp"
#include "support/recording_gl.hpp"

namespace brelvik::gl_toolkit {
namespace {

using gl::player_api;

// Every test uses the shared pass-through vertex stage unless a case puts broken_vertex in its
// place, so failures normally come from the fragment text.
constexpr const char* vertex_source = testing::pass_through_vertex;

// Declares the three standard uniforms and reads all of them, so the linker keeps each one. A
// program built from this text has exactly three rows in its table.
constexpr const char* fragment_source = R"(#version 330
uniform float ms;
uniform float width;
uniform float height;
out vec4 colour;
void main() { colour = vec4(ms, width, height, 1.0); }
)";

// Both fail to compile: the vertex text names an undeclared identifier, and the fragment text ends
// an expression early.
constexpr const char* broken_vertex = "#version 330\nvoid main() { gl_Position = nope; }\n";
constexpr const char* broken_fragment = "#version 330\nout vec4 c;\nvoid main() { c = 1.0 +; }\n";
// Compiles, but a program needs a main() in each stage to link.
constexpr const char* fragment_without_main =
    "#version 330\nout vec4 c;\nvoid helper() { c = vec4(1.0); }\n";

// Returns the text of a failed build, or a fixed marker when the build succeeded, so the message
// streamed after an assertion always has something to print. The marker is static, so it outlives
// the call. The error text, though, is referenced inside result, so result must outlive the
// returned reference.
const std::string& error_of(const BuildResult<ShaderProgram>& result) {
    static const std::string none = "<built>";
    if (const auto* error = std::get_if<BuildError>(&result)) return error->text;
    return none;
}

// The name a recorded call returned, for "glCreateShader(0x8b31) -> 4" that is "4".
std::string result_of(const std::string& call) { return call.substr(call.rfind(' ') + 1); }

// Compile-time rules: neither a program nor a compiled shader can be copied, and a program moves
// without throwing. The move test below depends on the move.
static_assert(!std::is_copy_constructible_v<ShaderProgram>);
static_assert(!std::is_copy_assignable_v<ShaderProgram>);
static_assert(std::is_nothrow_move_constructible_v<ShaderProgram>);
static_assert(!std::is_copy_constructible_v<CompiledShader>);

class ShaderProgramTest : public testing::GlTest {};

TEST_F(ShaderProgramTest, BuildsInTheFixedOrderAndLeavesNoShaderBehind) {
    // Recording starts here, so calls[0] is the first GL call of the build.
    testing::RecordingGl recording;
    auto result = ShaderProgram::build({.vertex = vertex_source, .fragment = fragment_source});
    ASSERT_TRUE(std::holds_alternative<ShaderProgram>(result)) << error_of(result);
    const ShaderProgram& built = std::get<ShaderProgram>(result);

    const auto& calls = recording.calls();
    // Guards the reads of calls[0] and calls[4] just below.
    ASSERT_GE(calls.size(), 16u);
    // Shader names come from the recorded return values. Each stage runs four calls (create,
    // source, compile, status query), so the vertex shader's create is the first call and the
    // fragment shader's is the fifth.
    const std::string v = result_of(calls[0]);
    const std::string f = result_of(calls[4]);
    // Formatted the same way the recorder formats arguments, so the name matches the call text.
    const std::string p = testing::argument_text(built.program());
    // Both shaders compile before any program exists. After the link status is read, both shaders
    // are detached, the three standard locations are looked up by name, and the uniform table
    // starts with its count query.
    const std::vector<std::string> expected_start = {
        "glCreateShader(0x8b31) -> " + v,
        "glShaderSource(" + v + ", 1, pointer, null)",
        "glCompileShader(" + v + ")",
        "glGetShaderiv(" + v + ", 0x8b81, pointer)",
        "glCreateShader(0x8b30) -> " + f,
        "glShaderSource(" + f + ", 1, pointer, null)",
        "glCompileShader(" + f + ")",
        "glGetShaderiv(" + f + ", 0x8b81, pointer)",
        "glCreateProgram() -> " + p,
        "glAttachShader(" + p + ", " + v + ")",
        "glAttachShader(" + p + ", " + f + ")",
        "glLinkProgram(" + p + ")",
        "glGetProgramiv(" + p + ", 0x8b82, pointer)",
        "glDetachShader(" + p + ", " + v + ")",
        "glDetachShader(" + p + ", " + f + ")",
        "glGetUniformLocation(" + p + ", \"ms\") -> " + std::to_string(built.ms_location()),
        "glGetUniformLocation(" + p + ", \"width\") -> " + std::to_string(built.width_location()),
        "glGetUniformLocation(" + p + ", \"height\") -> " + std::to_string(built.height_location()),
        "glGetProgramInterfaceiv(" + p + ", 0x92e1, 0x92f5, pointer)",
    };
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + expected_start.size()),
              expected_start);
    // The table is listed before the shaders go, vertex first.
    const std::vector<std::string> expected_end = {"glDeleteShader(" + v + ")",
                                                   "glDeleteShader(" + f + ")"};
    // The final two calls are the shader deletes. Everything between the expected start and these
    // belongs to the table's per-row queries.
    EXPECT_EQ(std::vector<std::string>(calls.end() - 2, calls.end()), expected_end);
    // One resource query per row, and the fragment text has three uniforms.
    EXPECT_EQ(recording.calls_of({"glGetProgramResourceiv"}).size(), 3u);

    GLint attached = -1;
    // After detaching, no shader is attached to the program, and glIsShader reports both shader
    // names gone.
    gl::api.glGetProgramiv(built.program(), GL_ATTACHED_SHADERS, &attached);
    EXPECT_EQ(attached, 0);
    EXPECT_FALSE(gl::player_api.glIsShader(static_cast<GLuint>(std::stoul(v))));
    EXPECT_FALSE(gl::player_api.glIsShader(static_cast<GLuint>(std::stoul(f))));
    // The fragment reads every standard uniform, so each has a real location.
    EXPECT_GE(built.ms_location(), 0);
    EXPECT_GE(built.width_location(), 0);
    EXPECT_GE(built.height_location(), 0);
    EXPECT_EQ(built.uniforms().size(), 3u);
}

// A fragment with none of the three standard uniforms still builds. Each lookup gives -1, as
// glGetUniformLocation does for an unknown name, and the table is empty.
TEST_F(ShaderProgramTest, UndeclaredStandardUniformsHaveLocationMinusOne) {
    auto result = ShaderProgram::build(
        {.vertex = vertex_source,
         .fragment = "#version 330\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n"});
    ASSERT_TRUE(std::holds_alternative<ShaderProgram>(result)) << error_of(result);
    const ShaderProgram& built = std::get<ShaderProgram>(result);
    EXPECT_EQ(built.ms_location(), -1);
    EXPECT_EQ(built.width_location(), -1);
    EXPECT_EQ(built.height_location(), -1);
    EXPECT_TRUE(built.uniforms().empty());
}

TEST_F(ShaderProgramTest, ACompileFailureGivesTheLogWithItsNulAndABlank) {
    // Each case states text its log must contain and how many compiles must run.
    struct Case {
        const char* vertex;
        const char* fragment;
        const char* log_mentions;
        int compiles;
    };
    const Case cases[] = {
        {broken_vertex, fragment_source, "nope", 2},
        {vertex_source, broken_fragment, "syntax error", 2},
        // Both fail: the vertex log is the one returned, and the fragment was still compiled.
        {broken_vertex, broken_fragment, "nope", 2},
    };
    // A fresh recorder per case, so the counts below cover only that case's build.
    for (const Case& c : cases) {
        testing::RecordingGl recording;
        auto result = ShaderProgram::build({.vertex = c.vertex, .fragment = c.fragment});
        const std::string& text = error_of(result);
        ASSERT_GE(text.size(), 2u);
        EXPECT_NE(text.find(c.log_mentions), std::string::npos) << text;
        // The error text ends with the log's own terminating NUL followed by a blank, and that NUL
        // is the only one in it.
        EXPECT_EQ(text.substr(text.size() - 2), std::string("\0 ", 2));
        EXPECT_EQ(text.find('\0'), text.size() - 2) << "one NUL, at the end";
        // Two compiles in every case: a failed vertex compile does not stop the fragment compile.
        // No program is created after a compile failure.
        EXPECT_EQ(recording.calls_of({"glCompileShader"}).size(),
                  static_cast<std::size_t>(c.compiles));
        EXPECT_TRUE(recording.calls_of({"glCreateProgram"}).empty());
        // Every shader is deleted, the one that failed right after its log was read.
        const auto created = recording.calls_of({"glCreateShader"});
        // Every shader created must be gone afterwards, including the one that failed.
        for (const std::string& call : created) {
            const GLuint name = static_cast<GLuint>(std::stoul(result_of(call)));
            EXPECT_FALSE(gl::player_api.glIsShader(name)) << "shader " << name << " is left";
        }
        // With the calls narrowed to log reads and deletes, the call right after the first log
        // read must be a delete.
        const auto calls = recording.calls_of({"glGetShaderInfoLog", "glDeleteShader"});
        const auto log = std::find_if(calls.begin(), calls.end(), [](const std::string& call) {
            return call.rfind("glGetShaderInfoLog", 0) == 0;
        });
        ASSERT_NE(log, calls.end());
        ASSERT_NE(log + 1, calls.end());
        EXPECT_EQ((log + 1)->rfind("glDeleteShader", 0), 0u) << "the log is read before the delete";
    }
}

// fragment_without_main compiles but cannot link, so the failure comes from the program log.
TEST_F(ShaderProgramTest, ALinkFailureGivesTheProgramLogWithItsNul) {
    testing::RecordingGl recording;
    auto result =
        ShaderProgram::build({.vertex = vertex_source, .fragment = fragment_without_main});
    const std::string& text = error_of(result);
    ASSERT_GE(text.size(), 2u);
    EXPECT_NE(text.find("main"), std::string::npos) << text;
    // A program log ends in its NUL with no blank after it, unlike a shader log, and the byte
    // before that NUL is ordinary text.
    EXPECT_EQ(text.back(), '\0');
    EXPECT_NE(text[text.size() - 2], '\0');
    // After a failed link, the build neither detaches shaders nor looks up any uniform.
    EXPECT_TRUE(recording.calls_of({"glDetachShader", "glGetUniformLocation"}).empty());
    const std::string program = result_of(recording.calls_of({"glCreateProgram"}).at(0));
    const auto ends =
        recording.calls_of({"glGetProgramInfoLog", "glDeleteProgram", "glDeleteShader"});
    // Exactly four such calls: the program log read, the program delete, then both shader deletes.
    ASSERT_EQ(ends.size(), 4u);
    EXPECT_EQ(ends[0].rfind("glGetProgramInfoLog", 0), 0u);
    EXPECT_EQ(ends[1], "glDeleteProgram(" + program + ")") << "the failed program is released";
    EXPECT_EQ(ends[2].rfind("glDeleteShader", 0), 0u);
    EXPECT_EQ(ends[3].rfind("glDeleteShader", 0), 0u);
    EXPECT_FALSE(gl::player_api.glIsProgram(static_cast<GLuint>(std::stoul(program))));
}

TEST_F(ShaderProgramTest, EmptyLogsGiveABlankForAShaderAndNothingForAProgram) {
    // A driver that fails without saying why.
    {
        // A scope of its own, so this shader-side replacement is undone through its saved table
        // before the program-side case below.
        testing::SavedGlTable saved;
        // Every shader query answers 0, both the compile status and the log length. The first
        // compile therefore fails with an empty log, which comes back as a single blank.
        gl::api.glGetShaderiv = [](GLuint, GLenum, GLint* value) { *value = 0; };
        EXPECT_EQ(
            error_of(ShaderProgram::build({.vertex = vertex_source, .fragment = fragment_source})),
            " ");
    }
    testing::SavedGlTable saved;
    // Shader queries are real again. Every program query answers 0, so the link fails with an
    // empty log and the error text is empty, with no NUL and no blank.
    gl::api.glGetProgramiv = [](GLuint, GLenum, GLint* value) { *value = 0; };
    EXPECT_EQ(
        error_of(ShaderProgram::build({.vertex = vertex_source, .fragment = fragment_source})), "");
}

// The size GL is given for each log, as the stand-in of the log query saw it.
GLsizei log_size_seen = -1;

TEST_F(ShaderProgramTest, EachLogIsReadWithItsOwnBufferSizeAndKeptWithReplacementCharacters) {
    // Seven bytes and their NUL, one of them not UTF-8: n is 8 for both kinds of object.
    struct Case {
        const char* object;
        std::string expected;
    };
    // Seven bytes plus a NUL make the reported 8. The invalid byte becomes the three-byte
    // replacement character, giving 10 bytes; a shader log adds its trailing blank for 11.
    const Case cases[] = {
        {"shader", std::string("bad \xef\xbf\xbdlo\0 ", 11)},
        {"program", std::string("bad \xef\xbf\xbdlo\0", 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        testing::SavedGlTable saved;
        // Reset for each case, so a case whose log is never read fails the size check.
        log_size_seen = -1;
        // Answers 8 for the log length and 0 for every other property, including compile or link
        // status. The build therefore fails at whichever object kind this case replaces.
        const auto log_length = [](GLuint, GLenum name, GLint* value) {
            *value = name == GL_INFO_LOG_LENGTH ? 8 : 0;
        };
        const auto log = [](GLuint, GLsizei size, GLsizei*, GLchar* text) {
            log_size_seen = size;
            // Copies at most the literal's seven bytes and its NUL, never more than the size GL
            // was given.
            std::memcpy(text,
                        "bad \xff"
                        "lo",
                        static_cast<std::size_t>(std::min(size, 8)));
        };
        if (std::string_view(c.object) == "shader") {
            gl::api.glGetShaderiv = log_length;
            gl::api.glGetShaderInfoLog = log;
        } else {
            gl::api.glGetProgramiv = log_length;
            gl::api.glGetProgramInfoLog = log;
        }
        EXPECT_EQ(
            error_of(ShaderProgram::build({.vertex = vertex_source, .fragment = fragment_source})),
            c.expected);
        EXPECT_EQ(log_size_seen, 8) << "GL is given n, the length it reported";
    }
}

// The vertex text is checked for a NUL before any shader is created, so nothing at all is
// recorded.
TEST_F(ShaderProgramTest, ANulInTheVertexSourceIsFatalBeforeAnyGlCall) {
    testing::RecordingGl recording;
    EXPECT_THROW(ShaderProgram::build(
                     {.vertex = std::string("#version 330\0", 13), .fragment = fragment_source}),
                 FatalError);
    EXPECT_TRUE(recording.calls().empty());
}

// The fragment text is checked only after the vertex compile, whether that compile succeeds or
// fails. The fatal message gives the NUL's byte offset, 12 here because "#version 330" is 12 bytes
// long, and quotes the source with the NUL written as \0.
TEST_F(ShaderProgramTest, ANulInTheFragmentSourceIsFatalAfterTheVertexCompile) {
    for (const char* vertex : {vertex_source, broken_vertex}) {
        testing::RecordingGl recording;
        try {
            ShaderProgram::build(
                {.vertex = vertex, .fragment = std::string("#version 330\0 more", 18)});
            FAIL() << "no fatal error";
        } catch (const FatalError& error) {
            EXPECT_NE(std::string(error.what()).find("position 12"), std::string::npos)
                << error.what();
            EXPECT_NE(std::string(error.what()).find(R"("#version 330\0 more")"),
                      std::string::npos);
        }
        // Exactly one compile, the vertex one, and no program.
        EXPECT_EQ(recording.calls_of({"glCompileShader"}).size(), 1u);
        EXPECT_TRUE(recording.calls_of({"glCreateProgram"}).empty());
    }
}

TEST_F(ShaderProgramTest, TheDestructorDeletesTheProgramAndAMovedFromValueDeletesNothing) {
    testing::RecordingGl recording;
    GLuint name = 0;
    {
        auto result = ShaderProgram::build({.vertex = vertex_source, .fragment = fragment_source});
        ASSERT_TRUE(std::holds_alternative<ShaderProgram>(result));
        // Moved out of the variant, then on into second. The moved-from first reports name 0 and
        // an empty table.
        ShaderProgram first = std::move(std::get<ShaderProgram>(result));
        name = first.program();
        ShaderProgram second = std::move(first);
        EXPECT_EQ(first.program(), 0u);
        EXPECT_TRUE(first.uniforms().empty());
        EXPECT_EQ(second.program(), name);
        // Cleared after the moves, so only calls made as the scope closes are recorded. The
        // expected result is a single delete for second's name, and nothing from first or from the
        // program left in the variant.
        recording.clear();
    }
    const std::vector<std::string> expected = {"glDeleteProgram(" + testing::argument_text(name) +
                                               ")"};
    EXPECT_EQ(recording.calls(), expected);
    // The program name no longer exists once the scope has ended.
    EXPECT_FALSE(gl::player_api.glIsProgram(name));
}

}  // namespace
}  // namespace brelvik::gl_toolkit
