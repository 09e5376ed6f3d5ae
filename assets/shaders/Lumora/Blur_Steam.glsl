// Steam on the lens: the picture fogs towards a pale haze and blurs, more at
// the edges than in the middle. "_Radius" is the strength (0 clear, 0.2
// thick steam); "_Quality" tightens the blur taps towards the centre.
//
// Pass Steam draws it all at full size. The effect draws it in steps instead:
// pass Spread takes the blur taps in a target a half, a quarter or an eighth
// of the screen's size (shrinking the picture, softening what thick steam's
// taps read at an eighth so that a pattern as fine as their spacing does not
// show through as streaks, and evening out their grain below half size are
// the steps of Lumora/Reduced), and pass Fog mixes the stretched result
// (_MainTex2) with the sharp picture, read texel for texel, and the haze.
// Those steps soften the picture by themselves: the effect adds up how much
// and writes, as _Shrink, what that takes off the square of the taps' reach
// (screen pixels squared), so the blur keeps its width. Steam so thin that the
// steps alone would blur it more than its taps do takes that much less of the
// blurred picture, so it clears smoothly. The effect writes these before every
// draw.
uniform sampler2D _MainTex;
uniform sampler2D _MainTex2;
uniform vec4 _MainTex_TexelSize;
uniform float _Radius;
uniform float _Quality;
uniform vec4 _ScreenResolution;
uniform float _Shrink;

#ifdef FRAGMENT
const int kTaps = 12;
// The taps' directions, tap i at i times the golden angle; each pixel turns them all.
const vec2 kSpiral[kTaps] = vec2[kTaps](
    vec2(-0.7373689, 0.6754903), vec2(0.0874257, -0.9961710), vec2(0.6084389, 0.7936008),
    vec2(-0.9847135, -0.1741820), vec2(0.8437553, -0.5367281), vec2(-0.2596043, 0.9657151),
    vec2(-0.4609070, -0.8874484), vec2(0.9393213, 0.3430386), vec2(-0.9243456, 0.3815564),
    vec2(0.4238460, -0.9057343), vec2(0.2992839, 0.9541641), vec2(-0.8652112, -0.5014076));
// log2(i / 12): tap i lies (i / 12) to the power of the tightening out.
const float kLog2Share[kTaps] = float[kTaps](
    -3.5849625, -2.5849625, -2.0000000, -1.5849625, -1.2630344, -1.0000000,
    -0.7776076, -0.5849625, -0.4150375, -0.2630344, -0.1255309, 0.0000000);

float noise(vec2 p) { return fract(52.9829189 * fract(dot(p, vec2(0.06711056, 0.00583715)))); }

vec2 screenSize() { return _ScreenResolution.x > 0.0 ? _ScreenResolution.xy : _MainTex_TexelSize.zw; }

// Steam gathers towards the edges.
float rim() {
    vec2 q = v_uv - 0.5;
    return 0.45 + 1.1 * dot(q, q) * 2.0;
}

// How far out the farthest tap lies, in screen pixels.
float reach() { return _Radius * 0.25 * rim() * screenSize().y; }

// The sum of the twelve taps around the pixel, their reach `shrink` less squared (screen pixels).
vec4 tapsAround(float shrink) {
    vec2 res = screenSize();
    float r = reach();
    r = sqrt(max(r * r - shrink, 0.0));
    vec2 scale = vec2(r / res.x, r / res.y);
    float turn = noise(gl_FragCoord.xy) * 6.2831853;
    mat2 rotation = mat2(cos(turn), sin(turn), -sin(turn), cos(turn));
    float tighten = mix(1.0, 0.6, clamp(_Quality, 0.0, 1.0));
    vec4 sum = vec4(0.0);
    for (int i = 0; i < kTaps; ++i)
        sum += texture(_MainTex, v_uv + rotation * kSpiral[i] * exp2(kLog2Share[i] * tighten) * scale);
    return sum;
}

// The centre and the taps' mean mixed, `taps` of it the taps', fogged by the haze.
vec4 fogged(vec4 centre, vec4 tapsMean, float taps) {
    vec4 col = mix(centre, tapsMean, taps);
    float haze = clamp(_Radius * 3.0 * rim(), 0.0, 0.75);
    col.rgb = mix(col.rgb, vec3(0.86, 0.88, 0.9), haze);
    return vec4(col.rgb, centre.a) * v_color;
}
#endif

#pass Steam
#fragment
void main() {
    vec4 centre = texture(_MainTex, v_uv);
    if (_Radius <= 0.0) {
        fragColor = centre * v_color;
        return;
    }
    fragColor = fogged(centre, tapsAround(0.0) / float(kTaps), float(kTaps) / float(kTaps + 1));
}

#pass Spread
#fragment
void main() { fragColor = tapsAround(max(_Shrink, 0.0)) / float(kTaps); }

#pass Fog
#fragment
void main() {
    float r = reach();
    float share = _Shrink > 0.0 ? min(r * r / _Shrink, 1.0) : 1.0;
    // The picture is the target's size: its own texel, read without filtering, is the pixel.
    vec4 centre = texelFetch(_MainTex, ivec2(v_uv * _MainTex_TexelSize.zw), 0);
    fragColor = fogged(centre, texture(_MainTex2, v_uv), share * float(kTaps) / float(kTaps + 1));
}
