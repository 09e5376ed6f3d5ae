// The colour glow. Pass BrightPart keeps what is brighter than _Value1 while
// shrinking the picture; pass Composite adds the blurred glow (_MainTex2),
// tinted by _GlowColor, over the frame with a strength that rises with _Amount
// (0 leaves the frame as it is).
//
// How wide the glow spreads also follows _Amount: the effect works out the
// Gaussian from it (spreads are measured against a half-screen height of 960,
// "_ScreenResolution" being the half screen, so the glow looks the same at any
// resolution) and blurs at the smallest size that still holds that Gaussian
// without blocks: the bright part is kept at a quarter of the screen's size,
// halved again while the glow is wide and blurred by Lumora/Reduced's steps.
// The frame and the glow are combined at full size, the frame read texel for
// texel.
uniform sampler2D _MainTex;
uniform sampler2D _MainTex2;
uniform vec4 _MainTex_TexelSize;
uniform vec4 _ScreenResolution;
uniform float _Amount;
uniform float _Value1;
uniform vec4 _GlowColor;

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
