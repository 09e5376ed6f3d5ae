// A TV vignette: the edges go towards "_VignettingColor" by "_Vignetting2"
// (0 none) and pick up smudges by "_VignettingDirt"; "_Vignetting" sizes the
// clear middle. Pass Vignetting takes the shape from the texture "Vignette"
// (dark at the edges, its red channel the smudges); in pass Procedural, which
// the effect draws with when it has no such texture, a rounded rectangle and
// procedural noise stand in. Two passes rather than a choice inside one: a
// software rasteriser runs both sides of a choice made per pixel.
uniform sampler2D _MainTex;
uniform sampler2D Vignette;
uniform float _Vignetting;
uniform float _Vignetting2;
uniform float _VignettingDirt;
uniform vec4 _VignettingColor;

#ifdef FRAGMENT
float hash(vec2 p) { return fract(sin(dot(p, vec2(12.9898, 78.233))) * 43758.5453); }

float valueNoise(vec2 p) {
    vec2 i = floor(p), f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    return mix(mix(hash(i), hash(i + vec2(1.0, 0.0)), f.x),
               mix(hash(i + vec2(0.0, 1.0)), hash(i + vec2(1.0, 1.0)), f.x), f.y);
}

// The picture towards the colour along the edge, with smudges.
vec4 shaded(vec4 col, float edge, float dirt) {
    float shade = clamp(edge * _Vignetting2 * 2.0 + edge * dirt * _VignettingDirt * 1.5, 0.0, 1.0);
    col.rgb = mix(col.rgb, _VignettingColor.rgb, shade * _VignettingColor.a);
    return col * v_color;
}

// Whether nothing of the vignette shows.
bool clear() { return _Vignetting2 <= 0.0 && _VignettingDirt <= 0.0; }
#endif

#pass Vignetting
#fragment
void main() {
    vec4 col = texture(_MainTex, v_uv);
    if (clear()) {
        fragColor = col * v_color;
        return;
    }
    vec4 t = texture(Vignette, (v_uv - 0.5) * max(_Vignetting, 0.05) + 0.5);
    fragColor = shaded(col, 1.0 - dot(t.rgb, vec3(0.333)), t.r * (1.0 - t.g));
}

#pass Procedural
#fragment
void main() {
    vec4 col = texture(_MainTex, v_uv);
    if (clear()) {
        fragColor = col * v_color;
        return;
    }
    vec2 a = abs((v_uv - 0.5) * 2.0);
    float box = pow(pow(a.x, 4.0) + pow(a.y, 4.0), 0.25);  // a rounded rectangle
    float edge = smoothstep(0.35, 1.25, box * max(_Vignetting, 0.05));
    float dirt = smoothstep(0.45, 0.85, valueNoise(v_uv * 9.0) * 0.7 + valueNoise(v_uv * 23.0) * 0.3);
    fragColor = shaded(col, edge, dirt);
}
