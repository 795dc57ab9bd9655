#version 330
// Passes the quad's corners through as clip coordinates, and hands them on so that the pictures are
// laid out over the quad itself rather than over window pixels: a drawable of any size shows the
// whole picture.

layout(location = 0) in vec3 position;

out vec2 clip_position;

void main() {
    clip_position = position.xy;
    gl_Position = vec4(position, 1.0);
}
