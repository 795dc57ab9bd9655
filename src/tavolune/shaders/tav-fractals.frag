#version 330
// A Julia / Phoenix escape-time fractal, z' = z^2 + c + p * z_previous, with c and p fed by the
// program's keyframes. Two colourings, a smooth-iteration palette and an orbit-trap filigree, are
// blended by the mix factor; the view turns and zooms slowly, and each pixel is supersampled.

in vec2 clip_position;
out vec4 colour;

uniform float ms;
uniform float width;
uniform float height;
uniform float juliaXunit;
uniform float juliaYunit;
uniform float phoenixXunit;
uniform float phoenixYunit;
uniform float mixunit;

const int MAX_ITERATIONS = 110;
const float ESCAPE_RADIUS_SQUARED = 1024.0;

struct Orbit {
    bool escaped;
    float smooth_count;  // continuous escape count, from 0 up
    float point_trap;    // nearest approach to a ring
    float line_trap;     // nearest approach to a pair of crossing lines
};

vec2 complex_multiply(vec2 a, vec2 b) {
    return vec2(a.x * b.x - a.y * b.y, a.x * b.y + a.y * b.x);
}

Orbit iterate(vec2 z, vec2 c, vec2 p, float s) {
    vec2 previous = vec2(0.0);
    float point_trap = 1e9;
    float line_trap = 1e9;
    // The traps drift slowly so that the filigree keeps moving even when c holds still.
    vec2 trap_centre = 0.35 * vec2(cos(s * 0.21), sin(s * 0.17));
    float escaped_at = -1.0;
    float radius_squared = 0.0;
    for (int n = 0; n < MAX_ITERATIONS; ++n) {
        vec2 next = complex_multiply(z, z) + c + complex_multiply(p, previous);
        previous = z;
        z = next;
        radius_squared = dot(z, z);
        point_trap = min(point_trap, abs(length(z - trap_centre) - 0.55));
        line_trap = min(line_trap, min(abs(z.x + z.y * 0.35), abs(z.y - z.x * 0.2)));
        if (radius_squared > ESCAPE_RADIUS_SQUARED) {
            escaped_at = float(n);
            break;
        }
    }
    Orbit orbit;
    orbit.point_trap = point_trap;
    orbit.line_trap = line_trap;
    orbit.escaped = escaped_at >= 0.0;
    // A point that leaves at once, far out, would count below zero; the bands start at zero.
    orbit.smooth_count = orbit.escaped
        ? max(escaped_at + 1.0 - log2(max(log2(radius_squared) * 0.5, 1e-6)), 0.0)
        : 0.0;
    return orbit;
}

vec3 cosine_palette(float t, vec3 offset, vec3 amplitude, vec3 frequency, vec3 phase) {
    return offset + amplitude * cos(6.28318531 * (frequency * t + phase));
}

// Embers: gold and copper bands over a deep night-blue, following the smooth escape count.
vec3 ember_colouring(Orbit orbit, float s) {
    if (!orbit.escaped) {
        return vec3(0.02, 0.015, 0.05) + vec3(0.30, 0.12, 0.05) * exp(-orbit.point_trap * 6.0);
    }
    float t = sqrt(orbit.smooth_count) * 0.42 + s * 0.025;
    vec3 bands = cosine_palette(t, vec3(0.50, 0.36, 0.28), vec3(0.50, 0.38, 0.30),
                                vec3(1.0, 1.0, 1.0), vec3(0.00, 0.08, 0.20));
    float glow = 1.0 - exp(-orbit.smooth_count * 0.22);
    vec3 result = mix(vec3(0.02, 0.03, 0.09), bands, glow);
    // Fine equipotential contours: where c lies far outside the set every point escapes within a
    // step or two, and these keep the picture drawn rather than flat.
    float contour = abs(fract(orbit.smooth_count * 3.0 + s * 0.15) - 0.5);
    result += vec3(0.55, 0.35, 0.18) * (1.0 - smoothstep(0.0, 0.12, contour)) * (1.0 - glow);
    return result;
}

// Ice: cyan and violet filaments traced by the orbit traps over a blue-black ground.
vec3 ice_colouring(Orbit orbit, float s) {
    float ring = exp(-orbit.point_trap * 9.0);
    float lines = exp(-orbit.line_trap * 14.0);
    vec3 ground = !orbit.escaped ? vec3(0.015, 0.02, 0.05)
        : cosine_palette(orbit.smooth_count * 0.03 + s * 0.02, vec3(0.06, 0.08, 0.16),
                         vec3(0.05, 0.06, 0.10), vec3(1.0), vec3(0.55, 0.60, 0.70));
    return ground + vec3(0.30, 0.85, 1.00) * ring + vec3(0.75, 0.35, 1.00) * lines * 0.7;
}

vec3 shade(vec2 point, float s) {
    vec2 c = vec2(juliaXunit, juliaYunit);
    vec2 p = vec2(phoenixXunit, phoenixYunit);
    Orbit orbit = iterate(point, c, p, s);
    return mix(ember_colouring(orbit, s), ice_colouring(orbit, s), clamp(mixunit, 0.0, 1.0));
}

float hash(vec2 p) {
    return fract(sin(dot(p, vec2(12.9898, 78.233))) * 43758.5453);
}

void main() {
    float aspect = width / height;
    float s = ms / 1000.0;
    // A slow turn and a slow dive towards the centre, where every Julia set has its most detail.
    float angle = s * 0.045;
    float zoom = 1.55 * exp(-0.045 * s);
    mat2 turn = mat2(cos(angle), sin(angle), -sin(angle), cos(angle));
    vec2 centre = turn * (clip_position * vec2(aspect, 1.0)) * zoom;

    // Four rotated-grid samples inside the pixel: thin filaments would alias at one sample. The
    // pixel's footprint comes from the derivatives, so it is right at any drawable size.
    vec2 across = dFdx(centre);
    vec2 up = dFdy(centre);
    vec3 sum = vec3(0.0);
    sum += shade(centre + across * 0.125 + up * 0.375, s);
    sum += shade(centre - across * 0.375 + up * 0.125, s);
    sum += shade(centre + across * 0.375 - up * 0.125, s);
    sum += shade(centre - across * 0.125 - up * 0.375, s);
    vec3 result = sum * 0.25;

    float vignette = smoothstep(1.5, 0.4, length(clip_position * vec2(aspect * 0.6, 1.0)));
    result *= mix(0.6, 1.0, vignette);
    // In from black as the scene begins, out to black as the demo ends.
    result *= smoothstep(0.0, 0.7, s) * (1.0 - smoothstep(17.0, 18.0, s));
    result = pow(max(result, 0.0), vec3(1.0 / 2.2));
    result += (hash(gl_FragCoord.xy + fract(s)) - 0.5) / 255.0;
    colour = vec4(result, 1.0);
}
