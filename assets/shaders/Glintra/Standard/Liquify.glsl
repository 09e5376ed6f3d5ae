// A picture melting into liquid. TurnToLiquid (0 whole, about 1 gone) lets the
// picture run down in uneven drips and ripple like water; _Distortion and
// _Speed shape the ripples, EValue how the drips lengthen (above 1: later and
// faster), Light the shine on the wet surface. _MainTex2 is a water picture
// whose red and green differences add ripples (a flat or missing one adds
// none). _Alpha is transparency: 0 opaque, 1 gone.
uniform sampler2D _MainTex;
uniform sampler2D _MainTex2;
uniform float _Alpha;
uniform float _Distortion;
uniform float _Speed;
uniform float EValue;
uniform float Light;
uniform float TurnToLiquid;
uniform vec4 _Time;

#pass Liquify
#fragment
float hash(float x) {
    return fract(sin(x * 91.345) * 47453.5453);
}

void main() {
    float liq = max(TurnToLiquid, 0.0);
    float t = _Time.x * _Speed;
    // Drips: columns of varying width and length, smoothly joined.
    float x = v_uv.x * 14.0;
    float i = floor(x);
    float f = smoothstep(0.0, 1.0, fract(x));
    float drip = mix(hash(i), hash(i + 1.0), f) * 0.7 + 0.3;
    float run = pow(liq, max(EValue, 0.1)) * drip * 1.2;
    // The top runs furthest: the picture slides down and stretches.
    vec2 uv = v_uv;
    uv.y += run * (0.4 + 0.6 * uv.y);
    float wave = sin(v_uv.y * 18.0 + t * 3.0 + v_uv.x * 5.0) + 0.5 * sin(v_uv.x * 27.0 - t * 2.1);
    vec4 water = texture(_MainTex2, v_uv * 1.5 + vec2(t * 0.03, t * 0.05));
    float ripple = wave * 0.5 + (water.r - water.g) * 2.0;
    uv.x += ripple * 0.004 * _Distortion * min(liq, 1.0);
    vec4 c = texture(_MainTex, uv);
    // What ran off the top leaves nothing behind.
    float inside = 1.0 - smoothstep(0.98, 1.02, uv.y);
    vec3 col = c.rgb + vec3(0.9, 0.95, 1.0) * max(ripple, 0.0) * 0.04 * Light * min(liq, 1.0);
    float a = c.a * inside * clamp(1.0 - _Alpha, 0.0, 1.0);
    fragColor = vec4(min(col, vec3(1.0)), a) * v_color;
}
