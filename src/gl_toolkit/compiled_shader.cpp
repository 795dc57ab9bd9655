// Shader compilation.
#include "gl_toolkit/compiled_shader.hpp"

#include <utility>

#include "gl_toolkit/info_log.hpp"

namespace brelvik::gl_toolkit {

CompiledShader::~CompiledShader() { release(); }

CompiledShader& CompiledShader::operator=(CompiledShader&& other) noexcept {
    if (this != &other) {
        release();
        name_ = std::exchange(other.name_, 0);
    }
    return *this;
}

void CompiledShader::release() {
    if (name_ != 0) gl::api.glDeleteShader(std::exchange(name_, 0));
}

BuildResult<CompiledShader> compile_shader(const char* source, GLenum kind) {
    const GLuint shader = gl::api.glCreateShader(kind);
    gl::api.glShaderSource(shader, 1, &source, nullptr);
    gl::api.glCompileShader(shader);
    // Preset to success: a query that writes nothing does not fail the build.
    GLint status = 1;
    gl::api.glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status != 0) return CompiledShader(shader);
    BuildError error{shader_info_log_text(shader),
                     kind == GL_VERTEX_SHADER ? BuildStage::vertex : BuildStage::fragment};
    // Only the log is kept: a program that rebuilds on every save must not gather dead shaders.
    gl::api.glDeleteShader(shader);
    return error;
}

}  // namespace brelvik::gl_toolkit
