// Enumeration of active uniforms: through the program-interface queries, or those WebGL 2 has.
#include "gl_toolkit/uniform_info.hpp"

#include <utf8/checked.h>

#include <algorithm>

#include "diagnostics/fatal_error.hpp"
#include "diagnostics/quoted_text.hpp"
#include "gl/player_functions.hpp"
#include "gl_toolkit/glsl_type_name.hpp"
#include "gl_toolkit/nul_terminated.hpp"

namespace brelvik::gl_toolkit {

namespace {

// The name in a buffer of the length GL gave, as GL wrote it, checked and stripped of NULs.
std::string name_from_buffer(std::string buffer) {
    if (!utf8::is_valid(buffer.begin(), buffer.end())) {
        throw FatalError("a uniform name is not valid UTF-8: " + quoted_text(buffer));
    }
    // GL writes the name and its NUL; a driver that reports a longer length than it writes, or pads
    // its answer with NULs in front, must still give the bare name, so NULs go from both ends.
    const std::size_t first = buffer.find_first_not_of('\0');
    if (first == std::string::npos) return {};
    const std::size_t last = buffer.find_last_not_of('\0');
    return buffer.substr(first, last - first + 1);
}

std::string uniform_name(GLuint program, GLuint index, GLint name_length) {
    const auto length = static_cast<std::size_t>(std::max(name_length, 0));
    std::string buffer(length, ' ');
    buffer.push_back('\0');
    GLsizei written = 0;
    gl::api.glGetActiveUniformName(program, index, static_cast<GLsizei>(length), &written,
                                   buffer.data());
    buffer.pop_back();
    return name_from_buffer(std::move(buffer));
}

}  // namespace

std::vector<UniformInfo> list_active_uniforms(GLuint program) {
    GLint count = 0;
    gl::api.glGetProgramInterfaceiv(program, GL_UNIFORM, GL_ACTIVE_RESOURCES, &count);
    std::vector<UniformInfo> table;
    table.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (GLint index = 0; index < count; ++index) {
        static constexpr GLenum properties[] = {GL_NAME_LENGTH, GL_TYPE, GL_LOCATION};
        GLint results[3] = {0, 0, 0};
        gl::api.glGetProgramResourceiv(program, GL_UNIFORM, static_cast<GLuint>(index), 3,
                                       properties, 3, nullptr, results);
        UniformInfo row;
        row.name = uniform_name(program, static_cast<GLuint>(index), results[0]);
        row.type_name = std::string(glsl_type_name(static_cast<GLenum>(results[1])));
        row.location = results[2];
        table.push_back(std::move(row));
    }
    return table;
}

std::vector<ActiveUniform> query_active_uniforms(GLuint program) {
    GLint count = 0;
    gl::api.glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    GLint longest = 0;
    gl::api.glGetProgramiv(program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &longest);
    std::vector<ActiveUniform> rows;
    rows.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (GLint index = 0; index < count; ++index) {
        const auto length = static_cast<std::size_t>(std::max(longest, 0));
        std::string buffer(length, ' ');
        buffer.push_back('\0');
        GLsizei written = 0;
        ActiveUniform row;
        gl::player_api.glGetActiveUniform(program, static_cast<GLuint>(index),
                                          static_cast<GLsizei>(length), &written, &row.size,
                                          &row.type, buffer.data());
        // What GL wrote, without the padding after it: the longest name sets the buffer's size.
        buffer.resize(
            std::clamp<std::size_t>(static_cast<std::size_t>(std::max(written, 0)), 0, length));
        row.name = name_from_buffer(std::move(buffer));
        const std::string terminated = to_nul_terminated(row.name);
        row.location = gl::api.glGetUniformLocation(program, terminated.c_str());
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<UniformInfo> list_active_uniforms_es(GLuint program) {
    std::vector<UniformInfo> table;
    for (ActiveUniform& active : query_active_uniforms(program)) {
        UniformInfo row;
        row.name = std::move(active.name);
        row.type_name = std::string(glsl_type_name(active.type));
        row.location = active.location;
        table.push_back(std::move(row));
    }
    return table;
}

}  // namespace brelvik::gl_toolkit
