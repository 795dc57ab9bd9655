#version 330
// Passes the quad's corners through as clip coordinates.
layout(location = 0) in vec3 position;

void main() {
    gl_Position = vec4(position, 1.0);
}
