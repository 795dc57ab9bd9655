// The one list of the GL entry points that the WebGL 2 path calls beyond the demo's: the uniform
// queries that GLSL ES has instead of the program-interface ones, and the writes of the values
// that ES shaders cannot initialise themselves.

// Include it only after defining BRELVIK_GL_ENTRY_POINT(name, ...), as for the demo's list.
BRELVIK_GL_ENTRY_POINT(glGetActiveUniform, "glGetActiveUniformARB")
BRELVIK_GL_ENTRY_POINT(glUniform2f, "glUniform2fARB")
BRELVIK_GL_ENTRY_POINT(glUniform4f, "glUniform4fARB")
