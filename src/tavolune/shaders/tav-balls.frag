#version 330
uniform float ms;
uniform float width;
uniform float height;
out vec4 colour;
void main() { colour = vec4(gl_FragCoord.xy / vec2(width, height), fract(ms / 1000.0), 1.0); }
