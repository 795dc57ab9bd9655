#version 330
// A Julia / Phoenix escape-time fractal, z' = z^2 + c + p * z_previous, with c and p fed by the
// program's keyframes. Two colourings, a smooth-iteration palette with equipotential contours and an
// orbit-trap filigree, are blended by the mix factor; the view turns and zooms slowly. Detail finer
// than a pixel is filtered analytically from the screen-space derivatives instead of aliasing.

in vec2 clip_position;
out vec4 colour;

uniform float ms;
uniform float width;
uniform float height;
// The program writes these after each draw, so the scene's first frame is drawn with the initial
// values: they are the keyframes' values at the scene's start, so that frame does not flash.
uniform float juliaXunit = 2.0;
uniform float juliaYunit = 2.0;
uniform float phoenixXunit = 0.0;
uniform float phoenixYunit = 0.0;
uniform float mixunit = 0.0;

const int MAX_ITERATIONS = 34;
const float ESCAPE_RADIUS_SQUARED = 64.0;
const float TRAP_RADIUS = 0.55;
const float TAU = 6.28318531;

struct Orbit {
    bool escaped;
    float smooth_count;  // continuous escape count, from 0 up
    float ring_trap;     // nearest approach to a drifting ring
    float line_trap;     // nearest approach to a line through the origin
};

vec2 complex_square(vec2 z) {
    return vec2(z.x * z.x - z.y * z.y, 2.0 * z.x * z.y);
}

vec2 complex_multiply(vec2 a, vec2 b) {
    return vec2(a.x * b.x - a.y * b.y, a.x * b.y + a.y * b.x);
}

Orbit iterate(vec2 z, vec2 c, vec2 p, vec2 trap_centre) {
    // Without a Phoenix term the previous value drops out; the lean loop is the same sequence.
    bool phoenix = p != vec2(0.0);
    // A point inside the set whose orbit has settled on the attracting fixed point (|z| < 1/2,
    // where the map's derivative 2z is below 1) adds nothing to the traps on later steps, and the
    // loop ends once every point it runs for has escaped or settled. |step|^2 + 4e-5 |z|^2 < 1e-5
    // asks for both in one test: a small step with |z|^2 below 1/4, tighter as |z| nears 1/2. A
    // small step near the repelling fixed point (|z| >= 1/2), which an escaping point may pass,
    // never ends it. The bound on |z| holds for z^2 + c alone: with a Phoenix term no point settles.
    float settle_below = phoenix ? -1.0 : 1e-5;
    vec2 previous = vec2(0.0);
    float ring_trap = 1e9;
    float line_trap = 1e9;
    float radius_squared = 0.0;
    float escaped_at = -1.0;
    for (int n = 0; n < MAX_ITERATIONS; ++n) {
        vec2 next = complex_square(z) + c;
        if (phoenix) next += complex_multiply(p, previous);
        previous = z;
        z = next;
        radius_squared = dot(z, z);
        // Steps far out count less and less, so the step on which a point escapes (which changes
        // abruptly from pixel to pixel) never decides the minimum: the traps stay continuous.
        float far_out = max(radius_squared - 4.0, 0.0);
        // |d^2 - R^2| / 2R is the distance to the ring near it, without a square root per step.
        vec2 from_centre = z - trap_centre;
        ring_trap = min(ring_trap, abs(dot(from_centre, from_centre) - TRAP_RADIUS * TRAP_RADIUS) *
                                       (0.5 / TRAP_RADIUS) + far_out);
        line_trap = min(line_trap, abs(z.x + z.y * 0.35) + far_out);
        escaped_at = float(n);
        vec2 step = z - previous;
        if (radius_squared > ESCAPE_RADIUS_SQUARED ||
            dot(step, step) + radius_squared * 4e-5 < settle_below) {
            break;
        }
    }
    Orbit orbit;
    orbit.escaped = radius_squared > ESCAPE_RADIUS_SQUARED;
    // A point that leaves at once, far out, would count below zero; the bands start at zero.
    orbit.smooth_count = orbit.escaped
        ? max(escaped_at + 1.0 - log2(max(log2(radius_squared) * 0.5, 1e-6)), 0.0)
        : 0.0;
    orbit.ring_trap = ring_trap;
    orbit.line_trap = line_trap;
    return orbit;
}

// (cos, sin) of `turns` whole turns: the fraction nearest zero, half of its angle (within a quarter
// turn, where a sine and a cosine are short polynomials: within 4e-9 and 5e-8), doubled. Fewer
// instructions than the driver's sine and cosine, which each reduce the angle and pick a quadrant.
vec2 turns_phasor(float turns) {
    float h = (turns - floor(turns + 0.5)) * 3.14159265;
    float h2 = h * h;
    float sine = h * (0.99999997659 + h2 * (-0.16666647635 + h2 * (0.0083328998238 +
                 h2 * (-1.9800897787e-4 + h2 * 2.5904885463e-6))));
    float cosine = 0.99999995347 + h2 * (-0.49999905347 + h2 * (0.041663584695 +
                   h2 * (-1.3853704325e-3 + h2 * 2.3153932011e-5)));
    return vec2(1.0 - 2.0 * sine * sine, 2.0 * sine * cosine);
}

// How much of a periodic pattern survives a pixel that spans `cycles` of its period: 1 when the
// pattern is coarse, falling to 0 as it gets finer than a pixel can show.
float keep(float cycles) {
    return 1.0 - smoothstep(0.25, 0.9, cycles);
}

// A glow exp(-k * d) averaged over the pixel, across which d spans `spread`: the exact mean of the
// exponential over [d - spread / 2, d + spread / 2] (cut at 0). Where d swings wildly from pixel to
// pixel it settles softly instead of sparkling, and where d is large it stays dark. The exponential
// at the far end is the near one times that across the span, so two exponentials do for three.
float filtered_glow(float d, float k, float spread) {
    float low = max(d - 0.5 * spread, 0.0);
    float high = d + 0.5 * spread;
    float width = k * (high - low);
    float near = exp(-k * low);
    if (width < 1e-3) {
        // So narrow that the mean is the value at d: exp(-k * (d - low)) to far below a float's
        // precision, since k * (d - low) < 1e-3.
        float x = k * (d - low);
        return near * (1.0 - x + 0.5 * x * x);
    }
    return near * (1.0 - exp(-width)) / width;
}

// offset + amplitude * cos(TAU * (t + phase)), filtered: the three channels share one cosine and
// one sine, turned by each channel's phase.
vec3 cosine_palette(float t, float cycles_per_pixel, vec3 offset, vec3 amplitude, vec3 phase) {
    vec2 angle = turns_phasor(t);
    vec3 turned = angle.x * cos(TAU * phase) - angle.y * sin(TAU * phase);
    return offset + amplitude * keep(cycles_per_pixel) * turned;
}

// Embers: gold and copper bands over a deep night-blue, with fine contours where the escape is fast.
vec3 ember_colouring(Orbit orbit, float count_width, float ring_width, float s) {
    if (!orbit.escaped) {
        return vec3(0.02, 0.015, 0.05) + vec3(0.30, 0.12, 0.05) * filtered_glow(orbit.ring_trap, 6.0, ring_width);
    }
    float band_scale = 0.42 * 0.5 / sqrt(orbit.smooth_count + 0.25);
    float t = sqrt(orbit.smooth_count) * 0.42 + s * 0.025;
    vec3 bands = cosine_palette(t, count_width * band_scale, vec3(0.50, 0.36, 0.28),
                                vec3(0.50, 0.38, 0.30), vec3(0.00, 0.08, 0.20));
    float glow = 1.0 - exp(-orbit.smooth_count * 0.22);
    vec3 result = mix(vec3(0.02, 0.03, 0.09), bands, glow);
    // Where c lies far outside the set every point escapes within a step or two; the contours keep
    // the picture drawn rather than flat. Their width follows the pixel, so they stay crisp.
    float contour_cycles = count_width * 3.0;
    float contour = abs(fract(orbit.smooth_count * 3.0 + s * 0.15) - 0.5);
    float line = 1.0 - smoothstep(0.0, 0.06 + contour_cycles, contour);
    result += vec3(0.55, 0.35, 0.18) * line * keep(contour_cycles * 0.5) * (1.0 - glow);
    return result;
}

// Ice: cyan and violet filaments traced by the orbit traps over a blue-black ground.
vec3 ice_colouring(Orbit orbit, float count_width, float ring_width, float line_width, float s) {
    float ring = filtered_glow(orbit.ring_trap, 9.0, ring_width);
    float lines = filtered_glow(orbit.line_trap, 14.0, line_width);
    vec3 ground = !orbit.escaped ? vec3(0.015, 0.02, 0.05)
        : cosine_palette(orbit.smooth_count * 0.03 + s * 0.02, count_width * 0.03,
                         vec3(0.06, 0.08, 0.16), vec3(0.05, 0.06, 0.10), vec3(0.55, 0.60, 0.70));
    return ground + vec3(0.30, 0.85, 1.00) * ring * 0.85 + vec3(0.75, 0.35, 1.00) * lines * 0.6;
}

void main() {
    float aspect = width / height;
    float s = ms / 1000.0;
    // A slow turn and a slow dive towards the centre, where every Julia set has its most detail.
    vec2 angle = turns_phasor(s * (0.045 / TAU));
    float zoom = 1.55 * exp(-0.045 * s);
    mat2 turn = mat2(angle.x, angle.y, -angle.y, angle.x);
    vec2 point = turn * (clip_position * vec2(aspect, 1.0)) * zoom;
    // The traps drift slowly so that the filigree keeps moving even when c holds still.
    vec2 trap_centre = 0.35 * vec2(turns_phasor(s * (0.21 / TAU)).x, turns_phasor(s * (0.17 / TAU)).y);

    Orbit orbit = iterate(point, vec2(juliaXunit, juliaYunit), vec2(phoenixXunit, phoenixYunit),
                          trap_centre);
    // Taken in uniform control flow, before any colouring branches.
    float count_width = fwidth(orbit.smooth_count);
    float ring_width = fwidth(orbit.ring_trap);
    float line_width = fwidth(orbit.line_trap);

    float blend = clamp(mixunit, 0.0, 1.0);
    // The software rasteriser runs both sides of every branch with the lanes masked, so a branch
    // per colouring made each of them twice: each is made once, and the mix factor picks.
    vec3 ember = ember_colouring(orbit, count_width, ring_width, s);
    vec3 ice = ice_colouring(orbit, count_width, ring_width, line_width, s);
    vec3 result = blend <= 0.0 ? ember : (blend >= 1.0 ? ice : mix(ember, ice, blend));

    vec2 from_middle = clip_position * vec2(aspect * 0.6, 1.0);
    result *= mix(0.6, 1.0, smoothstep(2.25, 0.16, dot(from_middle, from_middle)));
    // Rising from the level at which the balls left off, and out to black as the demo ends.
    result *= mix(0.2, 1.0, smoothstep(0.0, 0.8, s)) * (1.0 - smoothstep(17.0, 18.0, s));
    // Display gamma 2, then dither below one 8-bit step against banding.
    result = sqrt(max(result, 0.0));
    result += (fract(52.9829189 * fract(dot(gl_FragCoord.xy, vec2(0.06711056, 0.00583715)))) - 0.5) / 255.0;
    colour = vec4(result, 1.0);
}
