// A burning flicker: the picture glows ember-hot in flickering patches, as
// strongly as _Distortion (0 leaves it as it is), and wavers a little with
// the heat. _Alpha is transparency: 0 opaque, 1 gone.
uniform sampler2D _MainTex;
uniform float _Alpha;
uniform float _Distortion;
uniform vec4 _Time;

#pass Burning
#fragment
float hash(vec2 p) {
    return fract(sin(dot(p, vec2(12.9898, 78.233))) * 43758.5453);
}

float noise(vec2 p) {
    vec2 i = floor(p);
    vec2 f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    return mix(mix(hash(i), hash(i + vec2(1.0, 0.0)), f.x), mix(hash(i + vec2(0.0, 1.0)), hash(i + 1.0), f.x),
               f.y);
}

void main() {
    float t = _Time.x;
    float d = max(_Distortion, 0.0);
    float flick = noise(v_uv * 6.0 + vec2(0.0, -t * 2.5)) * (0.75 + 0.25 * sin(t * 23.0));
    vec2 uv = v_uv + vec2((flick - 0.5) * 0.02 * d, 0.0);
    vec4 c = texture(_MainTex, uv);
    vec3 ember = vec3(1.0, 0.42, 0.08) * flick * d * 0.9;
    vec3 col = c.rgb * (1.0 - 0.25 * d) + ember;
    fragColor = vec4(min(col, vec3(1.0)), c.a * clamp(1.0 - _Alpha, 0.0, 1.0)) * v_color;
}
