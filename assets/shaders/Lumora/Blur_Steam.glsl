// Steam on the lens: the picture fogs towards a pale haze and blurs, more at
// the edges than in the middle. "_Radius" is the strength (0 clear, 0.2
// thick steam); "_Quality" tightens the blur taps towards the centre.
uniform sampler2D _MainTex;
uniform vec4 _MainTex_TexelSize;
uniform float _Radius;
uniform float _Quality;
uniform vec4 _ScreenResolution;

#pass Steam
#fragment
const int kTaps = 12;
const float kGoldenAngle = 2.39996323;

float noise(vec2 p) { return fract(52.9829189 * fract(dot(p, vec2(0.06711056, 0.00583715)))); }

void main() {
    vec4 centre = texture(_MainTex, v_uv);
    if (_Radius <= 0.0) {
        fragColor = centre * v_color;
        return;
    }
    vec2 res = _ScreenResolution.x > 0.0 ? _ScreenResolution.xy : _MainTex_TexelSize.zw;
    vec2 q = v_uv - 0.5;
    float rim = 0.45 + 1.1 * dot(q, q) * 2.0;  // steam gathers towards the edges
    float spread = _Radius * 0.25 * rim;
    vec2 scale = vec2(spread * res.y / res.x, spread);
    float turn = noise(gl_FragCoord.xy) * 6.2831853;
    float tighten = mix(1.0, 0.6, clamp(_Quality, 0.0, 1.0));
    vec4 sum = centre;
    float total = 1.0;
    for (int i = 1; i <= kTaps; ++i) {
        float f = float(i) / float(kTaps);
        float a = float(i) * kGoldenAngle + turn;
        sum += texture(_MainTex, v_uv + vec2(cos(a), sin(a)) * pow(f, tighten) * scale);
        total += 1.0;
    }
    vec4 col = sum / total;
    float haze = clamp(_Radius * 3.0 * rim, 0.0, 0.75);
    col.rgb = mix(col.rgb, vec3(0.86, 0.88, 0.9), haze);
    fragColor = vec4(col.rgb, centre.a) * v_color;
}
