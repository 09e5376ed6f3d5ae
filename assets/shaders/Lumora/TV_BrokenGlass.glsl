// Broken glass: four layers of cracks, from fine splinters to wide breaks,
// each as strong as its value ("_Value2" small, "_Value3" medium, "_Value4"
// high, "_Value5" big; 0 is none, the story goes up to about 46). Along a
// crack the picture is shifted by "_Value" per unit of strength (refraction)
// and a thin light edge is drawn. Pass Glass takes the crack masks from
// "_MainTex2" (one channel per size, r to a); pass Procedural, which the effect
// draws with when it has no such texture, makes them from cells of noise at
// four scales, spreading from a point of impact with radial splits, further the
// stronger they are. Two passes rather than a choice inside one: a software
// rasteriser runs both sides of a choice made per pixel.
uniform sampler2D _MainTex;
uniform sampler2D _MainTex2;
uniform vec4 _MainTex_TexelSize;
uniform float _Value;
uniform float _Value2;
uniform float _Value3;
uniform float _Value4;
uniform float _Value5;

#ifdef FRAGMENT
vec2 hash2(vec2 p) {
    p = vec2(dot(p, vec2(127.1, 311.7)), dot(p, vec2(269.5, 183.3)));
    return fract(sin(p) * 43758.5453);
}

// Nearness to a cell border of a jittered grid (1 on the border), and the direction across it.
vec3 crack(vec2 p, float width) {
    vec2 cell = floor(p);
    vec2 f = fract(p);
    float d1 = 8.0, d2 = 8.0;
    vec2 n1 = vec2(0.0), n2 = vec2(0.0);
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x) {
            vec2 o = vec2(float(x), float(y));
            vec2 r = o + hash2(cell + o) - f;
            float d = dot(r, r);
            if (d < d1) {
                d2 = d1; n2 = n1; d1 = d; n1 = r;
            } else if (d < d2) {
                d2 = d; n2 = r;
            }
        }
    float edge = dot(0.5 * (n1 + n2), normalize(n2 - n1));
    vec2 across = normalize(n2 - n1 + 1e-5);
    return vec3(across, 1.0 - smoothstep(0.0, width, edge));
}

// The picture shifted along the cracks (in the cracks' space, a screen height to 1) and lit
// along them.
vec4 through(vec2 shift, float light, float aspect) {
    vec4 col = texture(_MainTex, v_uv + shift * vec2(1.0 / aspect, 1.0));
    col.rgb = mix(col.rgb, vec3(0.92, 0.95, 1.0), clamp(light * 0.55, 0.0, 0.8));
    return col * v_color;
}

// The amounts of the four sizes, and the strength in [0, 1] of each: the story's largest values
// give full cracks, none give none.
vec4 amounts() { return vec4(_Value2, _Value3, _Value4, _Value5); }
vec4 strengths() { return clamp(amounts() / vec4(30.0, 36.0, 5.0, 46.0), 0.0, 1.0); }
// Width over height of the picture.
float aspect() { return _MainTex_TexelSize.w > 0.0 ? _MainTex_TexelSize.z / _MainTex_TexelSize.w : 1.0; }
#endif

#pass Glass
#fragment
void main() {
    vec4 a = amounts();
    if (dot(abs(a), vec4(1.0)) <= 0.0) {
        fragColor = texture(_MainTex, v_uv) * v_color;
        return;
    }
    // The cracks' slope gives the direction the glass bends the picture.
    vec4 fromTexture = texture(_MainTex2, v_uv);
    vec2 texel = vec2(1.5 / 1024.0);
    float here = dot(fromTexture, a);
    float dx = dot(texture(_MainTex2, v_uv + vec2(texel.x, 0.0)), a) - here;
    float dy = dot(texture(_MainTex2, v_uv + vec2(0.0, texel.y)), a) - here;
    vec2 across = normalize(vec2(dx, dy) + vec2(1e-4, -1e-4));
    vec4 masks = fromTexture * strengths();
    fragColor = through(across * dot(masks, a) * _Value, dot(masks, vec4(1.0)), aspect());
}

#pass Procedural
#fragment
void main() {
    vec4 a = amounts();
    if (dot(abs(a), vec4(1.0)) <= 0.0) {
        fragColor = texture(_MainTex, v_uv) * v_color;
        return;
    }
    vec4 strength = strengths();
    float ratio = aspect();
    vec2 p = vec2(v_uv.x * ratio, v_uv.y);
    const vec4 scales = vec4(14.0, 7.0, 3.5, 1.6);
    const vec4 widths = vec4(0.03, 0.035, 0.04, 0.05);
    // The point of impact, and splits running out of it.
    vec2 hit = p - vec2(0.62 * ratio, 0.4);
    float dist = length(hit);
    float angle = atan(hit.y, hit.x) * 2.6;  // about sixteen splits around the point
    float split = abs(fract(angle + 0.15 * sin(dist * 23.0)) - 0.5);
    vec2 shift = vec2(0.0);
    float light = 0.0;
    for (int i = 0; i < 4; ++i) {
        if (a[i] <= 0.0) continue;
        vec3 c = crack(p * scales[i] + float(i) * 17.3, widths[i] * scales[i] * 0.1 + 0.02);
        float reach = 0.15 + 0.85 * strength[i] + 0.25 * float(i);
        float cells = c.z * (1.0 - smoothstep(reach * 0.5, reach, dist));
        float radial = (1.0 - smoothstep(0.0, 0.03 + 0.01 * float(i), split * dist * 2.0)) *
                       (1.0 - smoothstep(reach * 0.7, reach * 1.3, dist));
        float mask = max(cells, i == 3 ? radial : 0.0) * strength[i];
        shift += c.xy * mask * a[i] * _Value;
        light += mask;
    }
    fragColor = through(shift, light, ratio);
}
