// A linked GL program with its active-uniform table and the locations every scene feeds.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "gl/gl_functions.hpp"
#include "gl_toolkit/build_error.hpp"
#include "gl_toolkit/compiled_shader.hpp"
#include "gl_toolkit/dialect.hpp"
#include "gl_toolkit/initial_state.hpp"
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
    // The same in the dialect given, which lists the uniforms with the queries it has.
    static BuildResult<ShaderProgram> build(ShaderSources sources, Dialect dialect);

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

    // A player's builder hands over what the uniforms held after the link, before any frame; the
    // demo's own programs keep nothing, so that they make no GL call beyond the demo's.
    void keep_initial_state(std::unique_ptr<const InitialState> state);
    bool has_initial_state() const { return initial_state_ != nullptr; }
    // Puts the kept values back, leaving the program in use; without any kept, makes no GL call.
    void restore_initial_state() const;

private:
    ShaderProgram(std::vector<UniformInfo> uniforms, GLuint program, GLint ms_location,
                  GLint width_location, GLint height_location);
    static BuildResult<ShaderProgram> link(BuildResult<CompiledShader>& vertex,
                                           BuildResult<CompiledShader>& fragment, Dialect dialect);
    void release();

    std::vector<UniformInfo> uniforms_;
    GLuint program_ = 0;
    GLint ms_location_ = -1;
    GLint width_location_ = -1;
    GLint height_location_ = -1;
    std::unique_ptr<const InitialState> initial_state_;
};

}  // namespace brelvik::gl_toolkit
