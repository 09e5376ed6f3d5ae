// The movie blur: a disc blur whose size is _Radius / _Factor times a fixed
// share of the screen height, so it looks the same at any resolution. Radius 0
// is the picture itself; about 500 (with the usual factor of 200) is a soft wash.
// A fixed number of taps on a golden-angle spiral, turned and stretched per
// pixel by a little noise so that large discs read as a fine, even grain
// instead of ghosted copies of the picture.
uniform sampler2D _MainTex;
uniform vec4 _MainTex_TexelSize;
uniform float _Radius;
uniform float _Factor;
uniform vec4 _ScreenResolution;

#pass Blur
#fragment
const int kTaps = 24;
const float kGoldenAngle = 2.39996323;
// Disc radius at _Radius == _Factor, as a share of the screen height.
const float kSpreadPerFactor = 0.03;

// Two values in [0, 1) per pixel from interleaved gradient noise: neighbours differ as much
// as they can, so the eye averages the grain away.
vec2 noise(vec2 p) {
    float a = fract(52.9829189 * fract(dot(p, vec2(0.06711056, 0.00583715))));
    float b = fract(52.9829189 * fract(dot(p + vec2(47.0, 17.0), vec2(0.00583715, 0.06711056))));
    return vec2(a, b);
}

void main() {
    float spread = max(_Radius, 0.0) / max(_Factor, 1.0) * kSpreadPerFactor;
    if (spread <= 0.0) {
        fragColor = texture(_MainTex, v_uv);
        return;
    }
    vec2 res = _ScreenResolution.x > 0.0 ? _ScreenResolution.xy : _MainTex_TexelSize.zw;
    // A share of the height in both directions: a round disc on any aspect.
    vec2 scale = vec2(spread * res.y / res.x, spread);
    vec2 n = noise(gl_FragCoord.xy);
    float turn = n.x * 6.2831853;
    vec4 sum = vec4(0.0);
    float total = 0.0;
    for (int i = 0; i < kTaps; ++i) {
        float f = (float(i) + n.y) / float(kTaps);
        float r = sqrt(f);  // even density over the disc
        float a = float(i) * kGoldenAngle + turn;
        // Taps weigh less towards the rim, so the disc has a soft edge.
        float w = 1.0 - 0.7 * f;
        sum += texture(_MainTex, v_uv + vec2(cos(a), sin(a)) * r * scale) * w;
        total += w;
    }
    fragColor = sum / total;
}
