// Writing uniforms' initial values after the link.
#include "glsl_es/uniform_initialiser.hpp"

#include <cstring>

#include "gl/player_functions.hpp"
#include "gl_toolkit/nul_terminated.hpp"

namespace brelvik::glsl_es {

std::optional<UniformShape> shape_of(GLenum type) {
    // There is nothing when the type table has no row for the type.
    const gl_toolkit::GlType* row = gl_toolkit::find_gl_type(type);
    return row == nullptr ? std::nullopt : row->shape;
}

UniformInitialiser float_initialiser(std::string name, const std::vector<float>& values) {
    constexpr GLenum types[] = {GL_FLOAT, GL_FLOAT_VEC2, GL_FLOAT_VEC3, GL_FLOAT_VEC4};
    // The number of values picks the type: 1 gives GL_FLOAT and 3 gives GL_FLOAT_VEC3. One element
    // is written.
    UniformInitialiser initialiser{std::move(name), types[(values.size() - 1) % 4], 1, {}};
    initialiser.words.resize(values.size());
    // Each float's bits go into one word, read back as the same float when written.
    std::memcpy(initialiser.words.data(), values.data(), values.size() * sizeof(float));
    return initialiser;
}

namespace {

void write_values(GLint location, const UniformInitialiser& initial) {
    const GLsizei count = initial.count;
    // Copies, not casts: the words are read as the type that GL wants.
    const std::size_t bytes = initial.words.size() * sizeof(std::uint32_t);
    // The same words are copied into float and int views, and read in place as uints, so each
    // type's call gets its bits unchanged.
    std::vector<GLfloat> float_values(initial.words.size());
    std::vector<GLint> int_values(initial.words.size());
    std::memcpy(float_values.data(), initial.words.data(), bytes);
    std::memcpy(int_values.data(), initial.words.data(), bytes);
    const GLfloat* floats = float_values.data();
    const GLint* ints = int_values.data();
    const GLuint* uints = initial.words.data();
    const gl::PlayerEntryPoints& es = gl::player_api;
    // Matrices are written with transpose GL_FALSE, because the words are already column after
    // column.
    switch (initial.type) {
        case GL_FLOAT:
            return es.glUniform1fv(location, count, floats);
        case GL_FLOAT_VEC2:
            return es.glUniform2fv(location, count, floats);
        case GL_FLOAT_VEC3:
            return es.glUniform3fv(location, count, floats);
        case GL_FLOAT_VEC4:
            return es.glUniform4fv(location, count, floats);
        // Booleans are written as ints, which GL takes for them.
        case GL_INT:
        case GL_BOOL:
            return es.glUniform1iv(location, count, ints);
        case GL_INT_VEC2:
        case GL_BOOL_VEC2:
            return es.glUniform2iv(location, count, ints);
        case GL_INT_VEC3:
        case GL_BOOL_VEC3:
            return es.glUniform3iv(location, count, ints);
        case GL_INT_VEC4:
        case GL_BOOL_VEC4:
            return es.glUniform4iv(location, count, ints);
        case GL_UNSIGNED_INT:
            return es.glUniform1uiv(location, count, uints);
        case GL_UNSIGNED_INT_VEC2:
            return es.glUniform2uiv(location, count, uints);
        case GL_UNSIGNED_INT_VEC3:
            return es.glUniform3uiv(location, count, uints);
        case GL_UNSIGNED_INT_VEC4:
            return es.glUniform4uiv(location, count, uints);
        case GL_FLOAT_MAT2:
            return es.glUniformMatrix2fv(location, count, GL_FALSE, floats);
        case GL_FLOAT_MAT3:
            return es.glUniformMatrix3fv(location, count, GL_FALSE, floats);
        case GL_FLOAT_MAT4:
            return es.glUniformMatrix4fv(location, count, GL_FALSE, floats);
        case GL_FLOAT_MAT2x3:
            return es.glUniformMatrix2x3fv(location, count, GL_FALSE, floats);
        case GL_FLOAT_MAT2x4:
            return es.glUniformMatrix2x4fv(location, count, GL_FALSE, floats);
        case GL_FLOAT_MAT3x2:
            return es.glUniformMatrix3x2fv(location, count, GL_FALSE, floats);
        case GL_FLOAT_MAT3x4:
            return es.glUniformMatrix3x4fv(location, count, GL_FALSE, floats);
        case GL_FLOAT_MAT4x2:
            return es.glUniformMatrix4x2fv(location, count, GL_FALSE, floats);
        case GL_FLOAT_MAT4x3:
            return es.glUniformMatrix4x3fv(location, count, GL_FALSE, floats);
        // Any type without a case writes nothing.
        default:
            return;
    }
}

}  // namespace

void set_initial_values(GLuint program, const std::vector<UniformInitialiser>& initialisers) {
    // The program must be in use before the writes, because glUniform writes to the program in
    // use.
    gl::api.glUseProgram(program);
    for (const UniformInitialiser& initial : initialisers) {
        const auto shape = shape_of(initial.type);
        // Fewer words than the type and count need would be read past their end.
        if (!shape || initial.count < 1 ||
            initial.words.size() != static_cast<std::size_t>(shape->components * initial.count)) {
            continue;
        }
        // GL reads the name as a C string, so it is made nul-terminated first.
        const std::string name = gl_toolkit::to_nul_terminated(initial.name);
        write_values(gl::api.glGetUniformLocation(program, name.c_str()), initial);
    }
}

}  // namespace brelvik::glsl_es
