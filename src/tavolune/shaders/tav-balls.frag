#version 330
// Glossy metaballs that drift, melt into one another and part again, lit by a key light in front of
// a soft studio backdrop. The blobs are a 2D field shaded as a height surface: an isolated ball is
// an exact hemisphere, merged balls blend smoothly, and edges are antialiased analytically.

in vec2 clip_position;
out vec4 colour;

uniform float ms;
uniform float width;
uniform float height;
// Towards the key light, in screen space (x right, y up, z towards the viewer).
uniform vec3 light_direction = vec3(1.0, 1.0, 1.3);
// How eagerly neighbouring balls melt together: the field's threshold is divided by it.
uniform float blendunit = 1.0;

const int BALL_COUNT = 7;
const float TAU = 6.28318531;

// A warm-to-cool family, saturated enough to read against the backdrop.
const vec3 BALL_COLOURS[BALL_COUNT] = vec3[BALL_COUNT](
    vec3(1.00, 0.28, 0.16), vec3(1.00, 0.68, 0.10), vec3(0.10, 0.75, 0.66), vec3(0.18, 0.40, 1.00),
    vec3(0.80, 0.22, 0.78), vec3(0.98, 0.42, 0.52), vec3(0.48, 0.85, 0.25));

// (a + bi)(c + di): turning a phasor (cos, sin) by another adds their angles.
vec2 turn(vec2 a, vec2 b) {
    return vec2(a.x * b.x - a.y * b.y, a.x * b.y + a.y * b.x);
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

vec2 phasor(float angle) {
    return turns_phasor(angle * (1.0 / TAU));
}

// The field of the balls at a point: its value, the sum of r^2 / d^2; the colour blended by each
// ball's share of it, a steep weight keeping each ball's own hue in its core where blobs have
// merged, with the same weights blending the radius (the fourth component); its gradient; and its
// value at a second point, for the shadow. One pass over the balls, with nothing kept per ball:
// a renderer that keeps arrays in memory pays for every element's store and load.
struct Field {
    float value;
    vec4 tint;
    vec2 gradient;
    float shadow;
};

// Ball k moves at angles s * (0.23 + 0.071 k) + 1.7 k across and s * (0.31 + 0.053 m) + 0.9 + 2.3 k
// up, m = 3k mod 7, and swells at s * 0.9 + 1.3 k; centres and radii are in units of half the
// screen height. Every angle steps by the same amount from one ball to the next (or by one of two
// amounts), so each ball's sines come from the one before by a turn of a phasor: eleven sines and
// cosines per pixel instead of twenty-two.
Field field_at(vec2 p, vec2 shadow_point, float s, float aspect, float grow) {
    vec2 across = phasor(s * 0.23);
    vec2 across_step = phasor(s * 0.071 + 1.7);
    vec2 up = phasor(s * 0.31 + 0.9);
    // m climbs by 3 or falls by 4 from one ball to the next: 0, 3, 6, 2, 5, 1, 4.
    vec2 m_step = phasor(s * 0.053);
    vec2 m_step2 = turn(m_step, m_step);
    vec2 m_step4 = turn(m_step2, m_step2);
    const vec2 ball_step = vec2(-0.66627602, 0.74570521);  // 2.3 radians
    vec2 up_rise = turn(ball_step, turn(m_step2, m_step));
    vec2 up_fall = turn(ball_step, vec2(m_step4.x, -m_step4.y));
    // Where the angle steps by the same amount for every ball, only the sines are needed and
    // sin(a + (k + 1) b) = 2 cos(b) sin(a + k b) - sin(a + (k - 1) b) takes a multiply and a
    // subtraction a ball, for the turn's four multiplies and two additions.
    vec2 swell = phasor(s * 0.9);
    const vec2 swell_step = vec2(0.26749883, 0.96355819);  // 1.3 radians
    // The cluster breathes: every few seconds the balls gather in the middle and scatter again.
    float gather = 0.55 + 0.45 * turns_phasor(s / 6.0).x;
    float spread = mix(0.35, 1.0, gather);
    // The recurrences are linear, so they carry the centres' and radii's scales with them: a
    // multiply a ball fewer for each.
    float across_scale = aspect * 0.66 * spread;
    float across_x = across.y * across_scale;
    float across_x_before = (across.y * across_step.x - across.x * across_step.y) * across_scale;
    up *= 0.62 * spread;
    // 0.17 + 0.05 sin(x) by the same recurrence, with the constant carried along: the sine's
    // recurrence maps a constant c to 2 cos(b) c - c.
    float swell_size_lift = 0.17 * (2.0 - 2.0 * swell_step.x);
    float swell_size = 0.17 + 0.05 * swell.y;
    float swell_size_before = 0.17 + 0.05 * (swell.y * swell_step.x - swell.x * swell_step.y);

    Field field = Field(0.0, vec4(0.0), vec2(0.0), 0.0);
    float weight_sum = 0.0;
    for (int i = 0; i < BALL_COUNT; ++i) {
        float k = float(i);
        vec2 centre = vec2(across_x, up.y);
        float radius = swell_size * ((0.85 + 0.05 * k) * grow);
        float across_x_next = 2.0 * across_step.x * across_x - across_x_before;
        across_x_before = across_x;
        across_x = across_x_next;
        up = turn(up, (i == 2 || i == 4) ? up_fall : up_rise);
        float swell_size_next = 2.0 * swell_step.x * swell_size - swell_size_before + swell_size_lift;
        swell_size_before = swell_size;
        swell_size = swell_size_next;

        vec2 d = p - centre;
        float distance2 = max(dot(d, d), 1e-5);
        float term = radius * radius / distance2;
        field.value += term;
        float w = term * term;
        w *= w;
        field.tint += vec4(BALL_COLOURS[i], radius) * w;
        weight_sum += w;
        field.gradient += -2.0 * term / distance2 * d;
        vec2 e = shadow_point - centre;
        field.shadow += radius * radius / max(dot(e, e), 1e-5);
    }
    field.tint /= max(weight_sum, 1e-6);
    return field;
}

// A studio: dark violet above, warm haze low down, and a soft rectangular light box up to the right
// that the glossy surfaces reflect.
vec3 environment(vec3 direction) {
    vec3 sky = mix(vec3(0.10, 0.07, 0.16), vec3(0.42, 0.30, 0.36), smoothstep(-0.6, 0.5, -direction.y));
    vec2 box = abs(direction.xy - vec2(0.45, 0.5)) - vec2(0.22, 0.14);
    float light_box = 1.0 - smoothstep(0.0, 0.08, max(box.x, box.y));
    return sky + vec3(1.6, 1.5, 1.4) * light_box * step(0.0, direction.z);
}

vec3 backdrop(vec2 p, vec2 uv) {
    vec3 top = vec3(0.045, 0.06, 0.12);
    vec3 bottom = vec3(0.27, 0.13, 0.17);
    vec3 base = mix(bottom, top, smoothstep(-1.0, 1.0, p.y));
    // A broad pool of light behind the cluster.
    base += vec3(0.16, 0.11, 0.14) * exp(-dot(p * vec2(0.6, 0.9), p * vec2(0.6, 0.9)));
    float vignette = smoothstep(1.25, 0.35, length(uv - 0.5) * 1.35);
    return base * mix(0.55, 1.0, vignette);
}

// x^(1 / 2.2) from the float's bits: its exponent and a cubic in its mantissa for the logarithm,
// a cubic for the power of two of the fraction, each exact at the ends of its interval (so that
// the curve is continuous across powers of two); within 4e-4 of the exact power, a tenth of an
// 8-bit step, for a logarithm and an exponential of the driver's own accuracy in each channel.
vec3 display_gamma(vec3 x) {
    ivec3 bits = floatBitsToInt(max(x, 1e-10));
    vec3 exponent = vec3((bits >> 23) - 127);
    vec3 m = intBitsToFloat((bits & 0x007fffff) | 0x3f800000) - 1.0;
    vec3 log2x = exponent + m * (1.4208645 + m * (-0.5772507 + m * 0.1563861));
    vec3 l = log2x * (1.0 / 2.2);
    vec3 whole = floor(l);
    vec3 f = l - whole;
    vec3 power = 1.0 + f * (0.6959285 + f * (0.2249463 + f * 0.0791252));
    return power * intBitsToFloat((ivec3(whole) + 127) << 23);
}

void main() {
    float s = ms / 1000.0;
    // Fade in from black at the start, and dim towards the cut to the fractals, which rise from
    // the same level.
    float fade = smoothstep(0.0, 0.8, s) * (1.0 - 0.8 * smoothstep(11.2, 12.0, s));
    // The same for every pixel of a frame: the very first frames are black and cost nothing.
    if (fade <= 0.0) {
        colour = vec4(0.0, 0.0, 0.0, 1.0);
        return;
    }
    float aspect = width / height;
    vec2 uv = clip_position * 0.5 + 0.5;
    vec2 p = clip_position * vec2(aspect, 1.0);
    float grow = smoothstep(0.0, 1.4, s);
    float threshold = 1.0 / max(blendunit, 0.05);
    vec3 light = normalize(light_direction);

    Field field = field_at(p, p + light.xy * 0.16, s, aspect, grow);
    float value = field.value;
    // Taken outside the branch below: derivatives are only defined in uniform control flow.
    float field_width = max(fwidth(value), 1e-6);
    vec3 result = backdrop(p, uv);

    // Soft shadow cast on the backdrop, away from the light, and a contact darkening around blobs.
    result *= 1.0 - 0.55 * smoothstep(0.25 * threshold, 1.1 * threshold, field.shadow);
    result *= 1.0 - 0.30 * smoothstep(0.2 * threshold, threshold, value);
    vec4 tint = field.tint;
    // Coloured light bouncing off the balls onto the backdrop.
    result += tint.rgb * 0.10 * smoothstep(0.15 * threshold, threshold, value);

    if (value > 0.5 * threshold) {
        vec2 gradient = field.gradient;
        // Height z = sqrt(1 - T / F): for one ball exactly a hemisphere of its radius.
        float inside = max(1.0 - threshold / value, 1e-4);
        float z = sqrt(inside);
        // One division for the slope's scale, and the normal's length from it: its z is positive.
        vec2 slope = gradient * (threshold * tint.a / (2.0 * value * value * z));
        float inverse_length = inversesqrt(dot(slope, slope) + 1.0);
        vec3 normal = vec3(-slope * inverse_length, inverse_length);
        vec3 view = vec3(0.0, 0.0, 1.0);
        vec3 halfway = normalize(light + view);

        float diffuse = clamp(dot(normal, light) * 0.8 + 0.2, 0.0, 1.0);
        // Whole powers by squaring, for a logarithm and two exponentials per pow.
        float facing = max(dot(normal, halfway), 0.0);
        float facing2 = facing * facing;
        float facing8 = facing2 * facing2;
        facing8 *= facing8;
        float facing16 = facing8 * facing8;
        float facing64 = facing16 * facing16;
        facing64 *= facing64;
        float specular = facing64 * facing16 * facing8 * facing2 * 1.3;  // power 90
        float sheen = facing8 * facing * 0.18;                             // power 9
        float rim = 1.0 - normal.z;
        float fresnel = rim * rim;
        fresnel *= fresnel;
        // The view reflected in the surface, reflect(-view, normal) with the view along z.
        vec3 reflected = environment(vec3(2.0 * normal.z * normal.xy, 2.0 * normal.z * normal.z - 1.0));

        vec3 albedo = tint.rgb;
        vec3 surface = albedo * (0.16 + 0.84 * diffuse);
        // Light scattered inside the blob glows at its thin rims.
        surface += albedo * albedo * (0.35 * rim);
        surface = mix(surface, reflected, 0.04 + 0.40 * fresnel);
        surface += vec3(1.0, 0.97, 0.92) * (specular + sheen);

        // Coverage from the field's own screen-space rate of change: no shimmer at the edges. Near
        // a centre the field climbs as 1 / d^2 and its rate across a pixel dwarfs its distance
        // from the threshold, which read as a pixel half outside: a dark ring where a small drawing
        // has a pixel or two on the centre. There the field itself bounds the rate, so a pixel
        // above twice the threshold is inside, and the edges, where the rate is far below the
        // value, keep their coverage.
        float edge = value - threshold;
        float coverage = clamp(0.5 + edge / min(field_width, value), 0.0, 1.0);
        result = mix(result, surface, coverage);
    }

    result *= fade;
    // Filmic shoulder, then display gamma.
    result = result / (1.0 + 0.35 * result);
    result = display_gamma(result);
    // Dither below one step of 8 bits so that the gradients do not band: an interleaved gradient
    // noise, two fractions and no sine, shifted from frame to frame.
    vec2 dither_at = gl_FragCoord.xy + 5.588238 * fract(s);
    float dither = fract(52.9829189 * fract(dot(dither_at, vec2(0.06711056, 0.00583715))));
    result += (dither - 0.5) / 255.0;
    colour = vec4(result, 1.0);
}
