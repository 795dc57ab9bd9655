// A GL shader object that compiled, owned for the time a program is being built.
#pragma once

#include "gl/gl_functions.hpp"
#include "gl_toolkit/build_error.hpp"

namespace brelvik::gl_toolkit {

class CompiledShader {
public:
    explicit CompiledShader(GLuint name) : name_(name) {}
    ~CompiledShader();
    CompiledShader(const CompiledShader&) = delete;
    CompiledShader& operator=(const CompiledShader&) = delete;
    CompiledShader(CompiledShader&& other) noexcept : name_(other.name_) { other.name_ = 0; }
    CompiledShader& operator=(CompiledShader&& other) noexcept;

    GLuint name() const { return name_; }
    // Deletes the shader now rather than at the end of the owner's life; afterwards it owns
    // nothing.
    void release();

private:
    GLuint name_ = 0;
};

// Compiles a NUL-terminated source as a shader of the kind (GL_VERTEX_SHADER or
// GL_FRAGMENT_SHADER). A failure gives the info-log text: the log, its NUL and one blank.
BuildResult<CompiledShader> compile_shader(const char* source, GLenum kind);

}  // namespace brelvik::gl_toolkit
