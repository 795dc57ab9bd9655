// Program building: the order of compiles, link, detach, lookups and deletes is fixed.
#include "gl_toolkit/shader_program.hpp"

#include <initializer_list>
#include <utility>

#include "gl_toolkit/compiled_shader.hpp"
#include "gl_toolkit/info_log.hpp"
#include "gl_toolkit/nul_terminated.hpp"

namespace brelvik::gl_toolkit {

namespace {

// Looks a name up through a NUL-terminated copy that lives until the GL call returns. A name
// holding a NUL is a FatalError, and a uniform the program lacks gives -1.
GLint uniform_location(GLuint program, std::string_view name) {
    const std::string terminated = to_nul_terminated(name);
    return gl::api.glGetUniformLocation(program, terminated.c_str());
}

}  // namespace

BuildResult<ShaderProgram> ShaderProgram::build(ShaderSources sources) {
    return build(std::move(sources), Dialect::desktop);
}

BuildResult<ShaderProgram> ShaderProgram::build(ShaderSources sources, Dialect dialect) {
    // The vertex copy is checked before any GL call; the fragment text only after the vertex
    // compile.
    BuildResult<CompiledShader> vertex = [&] {
        // The copy is scoped to the lambda, which ends only after compile_shader has returned.
        const std::string terminated = to_nul_terminated(sources.vertex);
        return compile_shader(terminated.c_str(), GL_VERTEX_SHADER);
    }();
    sources.vertex = std::string();
    // A std::string's c_str() is already NUL-terminated, so the fragment text needs only the
    // check, not a copy.
    require_no_nul(sources.fragment);
    BuildResult<CompiledShader> fragment =
        compile_shader(sources.fragment.c_str(), GL_FRAGMENT_SHADER);
    sources.fragment = std::string();

    // link is called even after a failed compile; it then reports the first error and makes no
    // program.
    BuildResult<ShaderProgram> result = link(vertex, fragment, dialect);
    // Every shader that compiled is deleted before returning, vertex first, after the table exists;
    // left to the end of the scope they would go in the reverse order.
    for (BuildResult<CompiledShader>* shader : {&vertex, &fragment}) {
        // Failed compiles hold a BuildError, which get_if skips, so only compiled shaders are
        // released.
        if (auto* compiled = std::get_if<CompiledShader>(shader)) compiled->release();
    }
    return result;
}

BuildResult<ShaderProgram> ShaderProgram::link(BuildResult<CompiledShader>& vertex,
                                               BuildResult<CompiledShader>& fragment,
                                               Dialect dialect) {
    // When both compiles failed, the vertex error is the one returned.
    if (auto* error = std::get_if<BuildError>(&vertex)) return std::move(*error);
    if (auto* error = std::get_if<BuildError>(&fragment)) return std::move(*error);
    const GLuint vertex_shader = std::get<CompiledShader>(vertex).name();
    const GLuint fragment_shader = std::get<CompiledShader>(fragment).name();

    const GLuint program = gl::api.glCreateProgram();
    gl::api.glAttachShader(program, vertex_shader);
    gl::api.glAttachShader(program, fragment_shader);
    gl::api.glLinkProgram(program);
    GLint status = 1;
    gl::api.glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (status == 0) {
        // The log is read before the delete, while the program still exists.
        BuildError error{program_info_log_text(program)};
        // Deleting it detaches the shaders, which the caller then deletes.
        gl::api.glDeleteProgram(program);
        return error;
    }

    // A linked program keeps working after its shaders are detached, so build can delete them
    // while the program lives on.
    gl::api.glDetachShader(program, vertex_shader);
    gl::api.glDetachShader(program, fragment_shader);
    // Each of ms, width and height is -1 when the program has no active uniform of that name.
    const GLint ms = uniform_location(program, "ms");
    const GLint width = uniform_location(program, "width");
    const GLint height = uniform_location(program, "height");
    // WebGL 2 has no program-interface queries.
    std::vector<UniformInfo> uniforms = dialect == Dialect::es ? list_active_uniforms_es(program)
                                                               : list_active_uniforms(program);
    return ShaderProgram(std::move(uniforms), program, ms, width, height);
}

ShaderProgram::ShaderProgram(std::vector<UniformInfo> uniforms, GLuint program, GLint ms_location,
                             GLint width_location, GLint height_location)
    : uniforms_(std::move(uniforms)),
      program_(program),
      ms_location_(ms_location),
      width_location_(width_location),
      height_location_(height_location) {}

ShaderProgram::~ShaderProgram() { release(); }

// The source keeps its locations but gets program 0, and it loses its table and kept state through
// the moves, so its release deletes no program.
ShaderProgram::ShaderProgram(ShaderProgram&& other) noexcept
    : uniforms_(std::move(other.uniforms_)),
      program_(std::exchange(other.program_, 0)),
      ms_location_(other.ms_location_),
      width_location_(other.width_location_),
      height_location_(other.height_location_),
      initial_state_(std::move(other.initial_state_)) {}

ShaderProgram& ShaderProgram::operator=(ShaderProgram&& other) noexcept {
    // The guard keeps a self-move from releasing the program it would then take back.
    if (this != &other) {
        release();
        uniforms_ = std::move(other.uniforms_);
        program_ = std::exchange(other.program_, 0);
        ms_location_ = other.ms_location_;
        width_location_ = other.width_location_;
        height_location_ = other.height_location_;
        initial_state_ = std::move(other.initial_state_);
    }
    return *this;
}

void ShaderProgram::release() {
    // The program goes first, then the table.
    if (program_ != 0) gl::api.glDeleteProgram(program_);
    // With program_ at 0, a later release deletes nothing and restore_initial_state does nothing.
    program_ = 0;
    uniforms_.clear();
    // shrink_to_fit asks for the table's storage to be freed, not only its elements.
    uniforms_.shrink_to_fit();
    initial_state_.reset();
}

// Replaces any state kept before; a null pointer clears it.
void ShaderProgram::keep_initial_state(std::unique_ptr<const InitialState> state) {
    initial_state_ = std::move(state);
}

void ShaderProgram::restore_initial_state() const {
    // Nothing happens without kept state, or once the program has been released or moved away.
    if (initial_state_ && program_ != 0) initial_state_->restore(program_);
}

}  // namespace brelvik::gl_toolkit
