// Info-log reading; the buffer sizes differ between shaders and programs on purpose.
#include "gl_toolkit/info_log.hpp"

#include <algorithm>

#include "gl_toolkit/utf8_repair.hpp"

namespace brelvik::gl_toolkit {

namespace {

// GL writes at most n bytes; the buffer holds n + extra_blanks blanks and a NUL, and the text is
// the first n + extra_blanks bytes of it. The two callers differ in extra_blanks on purpose: the
// demo's diagnostics have always shown a shader's log with its NUL and one blank behind it, and a
// program's log with its NUL alone, and the reports keep that form.
template <typename LengthQuery, typename LogQuery>
std::string info_log_text(GLuint object, LengthQuery query_length, LogQuery query_log,
                          std::size_t extra_blanks) {
    GLint length = 0;
    query_length(object, GL_INFO_LOG_LENGTH, &length);
    const auto n = static_cast<std::size_t>(std::max(length, 0));
    std::string buffer(n + extra_blanks, ' ');
    buffer.push_back('\0');
    query_log(object, static_cast<GLsizei>(n), nullptr, buffer.data());
    buffer.pop_back();
    return with_replacement_characters(buffer);
}

}  // namespace

std::string shader_info_log_text(GLuint shader) {
    return info_log_text(shader, gl::api.glGetShaderiv, gl::api.glGetShaderInfoLog, 1);
}

std::string program_info_log_text(GLuint program) {
    return info_log_text(program, gl::api.glGetProgramiv, gl::api.glGetProgramInfoLog, 0);
}

}  // namespace brelvik::gl_toolkit
