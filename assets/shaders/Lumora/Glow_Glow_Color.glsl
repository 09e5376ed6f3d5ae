// The colour glow. Pass 3 keeps what is brighter than _Value1 while halving the
// picture; passes 2 and 0 spread it horizontally and vertically, wider as
// _Amount grows (no spread at 0); pass 1 adds the spread glow (_MainTex2),
// tinted by _GlowColor, over the frame with a strength that rises with
// _Amount (0 leaves the frame as it is). Spreads are measured against a
// half-screen height of 960, so the glow looks the same at any resolution.
uniform sampler2D _MainTex;
uniform sampler2D _MainTex2;
uniform vec4 _MainTex_TexelSize;
uniform vec4 _ScreenResolution;
uniform float _Amount;
uniform float _Value1;
uniform vec4 _GlowColor;

#ifdef FRAGMENT
// Interleaved gradient noise: a value in [0, 1) that neighbouring pixels share as little as they can.
float noise(vec2 p) {
    return fract(52.9829189 * fract(dot(p, vec2(0.06711056, 0.00583715))));
}

// Gaussian over 2 * kReach + 1 taps from `uv` along `dir`; the step between taps grows with
// _Amount. Once a step is wider than a texel the taps would draw copies of small lights, so each
// pixel shifts its taps by a share of a step: the copies become a fine grain the next passes smooth.
vec4 spreadAlong(vec2 uv, vec2 dir) {
    const int kReach = 7;
    const float kSigma = 3.0;             // in taps
    const float kStepPerAmount = 1.0;     // texels between taps per unit of _Amount
    float height = _ScreenResolution.y > 0.0 ? _ScreenResolution.y : _MainTex_TexelSize.w;
    float stepTexels = max(_Amount, 0.0) * kStepPerAmount * height / 960.0;
    vec2 stepUv = dir * _MainTex_TexelSize.xy * stepTexels;
    float shift = (noise(gl_FragCoord.xy) - 0.5) * clamp(stepTexels - 1.0, 0.0, 1.0);  // in steps
    vec4 sum = vec4(0.0);
    float total = 0.0;
    for (int i = -kReach; i <= kReach; ++i) {
        float t = float(i) / kSigma;
        float w = exp(-0.5 * t * t);
        sum += texture(_MainTex, uv + stepUv * (float(i) + shift)) * w;
        total += w;
    }
    return sum / total;
}
#endif

#pass BlurVertical
#fragment
void main() {
    fragColor = spreadAlong(v_uv, vec2(0.0, 1.0));
}

#pass Composite
#fragment
void main() {
    vec4 frame = texture(_MainTex, v_uv);
    vec3 glow = texture(_MainTex2, v_uv).rgb * _GlowColor.rgb;
    float strength = 1.0 - exp(-0.35 * max(_Amount, 0.0));
    fragColor = vec4(frame.rgb + glow * strength, frame.a);
}

#pass BlurHorizontal
#fragment
void main() {
    fragColor = spreadAlong(v_uv, vec2(1.0, 0.0));
}

#pass BrightPart
#fragment
void main() {
    // Four bilinear taps a texel off the centre average the 4 x 4 block of the full-size frame
    // around it, so thin bright lines do not flicker in and out of the half-size picture.
    vec2 d = _MainTex_TexelSize.xy;
    vec3 c = (texture(_MainTex, v_uv + vec2(-d.x, -d.y)).rgb + texture(_MainTex, v_uv + vec2(d.x, -d.y)).rgb +
              texture(_MainTex, v_uv + vec2(-d.x, d.y)).rgb + texture(_MainTex, v_uv + vec2(d.x, d.y)).rgb) *
             0.25;
    float brightness = max(c.r, max(c.g, c.b));
    // Only the part above the threshold glows, so colours just over it glow faintly.
    float keep = max(brightness - _Value1, 0.0) / max(brightness, 1e-4);
    fragColor = vec4(c * keep, 1.0);
}
