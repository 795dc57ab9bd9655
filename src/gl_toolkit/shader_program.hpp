// A linked GL program with its active-uniform table and the locations every scene feeds.
#pragma once

#include <string>
#include <vector>

#include "gl/gl_functions.hpp"
#include "gl_toolkit/build_error.hpp"
#include "gl_toolkit/compiled_shader.hpp"
#include "gl_toolkit/uniform_info.hpp"

namespace brelvik::gl_toolkit {

// The two sources of a program, named so that they cannot be swapped unnoticed at a call.
struct ShaderSources {
    std::string vertex;
    std::string fragment;
};

class ShaderProgram {
public:
    // Compiles the vertex source, then the fragment source (even when the vertex failed), links
    // them, and lists the program's uniforms. Both texts are taken over. A failure gives the
    // info-log text of the first failure; a source holding a NUL byte is a fatal error.
    static BuildResult<ShaderProgram> build(ShaderSources sources);

    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;
    ShaderProgram(ShaderProgram&& other) noexcept;
    ShaderProgram& operator=(ShaderProgram&& other) noexcept;

    const std::vector<UniformInfo>& uniforms() const { return uniforms_; }
    GLuint program() const { return program_; }
    GLint ms_location() const { return ms_location_; }
    GLint width_location() const { return width_location_; }
    GLint height_location() const { return height_location_; }

private:
    ShaderProgram(std::vector<UniformInfo> uniforms, GLuint program, GLint ms_location,
                  GLint width_location, GLint height_location);
    static BuildResult<ShaderProgram> link(BuildResult<CompiledShader>& vertex,
                                           BuildResult<CompiledShader>& fragment);
    void release();

    std::vector<UniformInfo> uniforms_;
    GLuint program_ = 0;
    GLint ms_location_ = -1;
    GLint width_location_ = -1;
    GLint height_location_ = -1;
};

}  // namespace brelvik::gl_toolkit
