// The colour glow. Pass BrightPart keeps what is brighter than _Value1 while
// shrinking the picture; pass Spread blurs it with a Gaussian, one axis at a
// time; pass Composite adds the blurred glow (_MainTex2), tinted by _GlowColor,
// over the frame with a strength that rises with _Amount (0 leaves the frame as
// it is).
//
// How wide the glow spreads also follows _Amount: the effect works out the
// Gaussian from it (spreads are measured against a half-screen height of 960,
// "_ScreenResolution" being the half screen, so the glow looks the same at any
// resolution) and blurs at the smallest size that still holds that Gaussian
// without blocks: the bright part is kept at a quarter of the screen's size and
// halved again by pass Halve while the glow is wide. It writes the Gaussian's
// direction and width into _Along before each Spread. The frame and the glow
// are combined at full size, the frame read texel for texel.
uniform sampler2D _MainTex;
uniform sampler2D _MainTex2;
uniform vec4 _MainTex_TexelSize;
uniform vec4 _ScreenResolution;
uniform float _Amount;
uniform float _Value1;
uniform vec4 _GlowColor;
uniform vec4 _Along;

#pass Composite
#fragment
void main() {
    // The frame is the target's size: its own texel, read without filtering, is the pixel.
    vec4 frame = texelFetch(_MainTex, ivec2(v_uv * _MainTex_TexelSize.zw), 0);
    vec3 glow = texture(_MainTex2, v_uv).rgb * _GlowColor.rgb;
    float strength = 1.0 - exp(-0.35 * max(_Amount, 0.0));
    fragColor = vec4(frame.rgb + glow * strength, frame.a);
}

#pass BrightPart
#fragment
void main() {
    // Four linear taps a texel off the centre average the 4 x 4 block of the full-size frame
    // around it, so thin bright lines do not flicker in and out of the smaller picture.
    vec2 d = _MainTex_TexelSize.xy;
    vec3 c = (texture(_MainTex, v_uv + vec2(-d.x, -d.y)).rgb + texture(_MainTex, v_uv + vec2(d.x, -d.y)).rgb +
              texture(_MainTex, v_uv + vec2(-d.x, d.y)).rgb + texture(_MainTex, v_uv + vec2(d.x, d.y)).rgb) *
             0.25;
    float brightness = max(c.r, max(c.g, c.b));
    // Only the part above the threshold glows, so colours just over it glow faintly.
    float keep = max(brightness - _Value1, 0.0) / max(brightness, 1e-4);
    fragColor = vec4(c * keep, 1.0);
}

#pass Spread
#fragment
// A Gaussian along _Along.xy (one texel of _MainTex that way, in texture coordinates) with a
// sigma of _Along.z texels, up to about two and a half: three linear taps each side, each between
// two texels and weighing both, reach six texels out. (A fixed number of taps: a software
// rasteriser runs a loop it cannot unroll several times slower.)
void main() {
    vec4 sum = texture(_MainTex, v_uv);
    float sigma = _Along.z;
    if (sigma <= 0.0) {
        fragColor = sum;
        return;
    }
    float k = -0.5 / (sigma * sigma);
    float total = 1.0;
    for (int i = 1; i <= 3; ++i) {
        float a = float(2 * i - 1), b = float(2 * i);
        float wa = exp(k * a * a), wb = exp(k * b * b);
        float w = wa + wb;
        vec2 o = _Along.xy * ((a * wa + b * wb) / max(w, 1e-30));
        sum += (texture(_MainTex, v_uv + o) + texture(_MainTex, v_uv - o)) * w;
        total += 2.0 * w;
    }
    fragColor = sum / total;
}

#pass Halve
#fragment
// Half the size: four linear taps three quarters of a texel off the pixel diagonally weigh the
// 4 x 4 texels around it [1 3 3 1] along each axis, so little finer than the new texels folds back.
void main() {
    vec2 d = 0.75 * _MainTex_TexelSize.xy;
    fragColor = (texture(_MainTex, v_uv + vec2(-d.x, -d.y)) + texture(_MainTex, v_uv + vec2(d.x, -d.y)) +
                 texture(_MainTex, v_uv + vec2(-d.x, d.y)) + texture(_MainTex, v_uv + vec2(d.x, d.y))) *
                0.25;
}
