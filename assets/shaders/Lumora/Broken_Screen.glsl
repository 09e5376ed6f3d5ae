// A broken screen over one picture: cracks spread from an impact point with
// _Fade (0 leaves the picture whole), each shard of glass shifting the picture
// a little and catching light along its edges; _Shadow darkens the glass
// round the impact. _MainTex2, a crack picture, adds fine splinters (its dark
// lines); without it the procedural cracks alone show.
uniform sampler2D _MainTex;
uniform sampler2D _MainTex2;
uniform float _Fade;
uniform float _Shadow;
uniform float _TimeX;
uniform vec4 _ScreenResolution;

#pass Broken
#fragment
vec2 hash2(vec2 p) {
    p = vec2(dot(p, vec2(127.1, 311.7)), dot(p, vec2(269.5, 183.3)));
    return fract(sin(p) * 43758.5453);
}

void main() {
    float fade = clamp(_Fade, 0.0, 1.0);
    vec2 res = _ScreenResolution.x > 0.0 ? _ScreenResolution.xy : vec2(1.0);
    vec2 p = v_uv * vec2(res.x / res.y, 1.0) * 5.0;
    // Shards: cells round jittered points, nearest and second nearest give the edges.
    vec2 cell = floor(p);
    float d1 = 8.0, d2 = 8.0;
    vec2 nearest = vec2(0.0);
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) {
            vec2 c = cell + vec2(float(i), float(j));
            vec2 q = c + hash2(c);
            float d = length(p - q);
            if (d < d1) {
                d2 = d1;
                d1 = d;
                nearest = c;
            } else if (d < d2) {
                d2 = d;
            }
        }
    // The impact sits off-centre; cracks reach further from it as _Fade grows and are
    // fully drawn from about a fifth on.
    vec2 impact = vec2(0.62, 0.58);
    float reach = length(v_uv - impact);
    float radius = 0.12 + fade * 1.5;
    float cracked = min(fade * 6.0, 1.0) * smoothstep(radius, radius * 0.55, reach);
    float edge = 1.0 - smoothstep(0.0, 0.06, d2 - d1);
    vec2 shift = (hash2(nearest * 1.7) - 0.5) * 0.03 * cracked;
    vec4 c = texture(_MainTex, v_uv + shift);
    float splinter = 1.0 - texture(_MainTex2, v_uv).r;
    float line = clamp(edge + splinter * 0.8, 0.0, 1.0) * cracked;
    vec3 col = c.rgb;
    col *= 1.0 - 0.55 * clamp(_Shadow, 0.0, 1.0) * cracked * (1.0 - reach);
    col = mix(col, vec3(0.92, 0.95, 1.0), line * 0.75);
    col = mix(col, col * 0.35, edge * cracked * 0.4);
    fragColor = vec4(col, c.a) * v_color;
}
