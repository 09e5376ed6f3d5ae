// The movie blur: a disc blur whose size is _Radius / _Factor times a fixed
// share of the screen height, so it looks the same at any resolution. Radius 0
// is the picture itself; about 500 (with the usual factor of 200) is a soft wash.
// A fixed number of taps on a golden-angle spiral, turned and stretched per
// pixel by a little noise so that large discs read as a fine, even grain
// instead of ghosted copies of the picture.
//
// The effect draws the disc with pass Blur into a target a half, a quarter or
// an eighth of the screen's size and stretches it back with linear filtering;
// the steps around it (shrinking the picture, softening what the taps of a wide
// disc read at an eighth so that a pattern as fine as their spacing does not
// show through them as streaks, and evening out the grain below half size,
// which would otherwise be stretched into blotches) are Lumora/Reduced's. All
// those steps soften the picture by themselves: the effect adds up how much
// (_Softening, square screen pixels of variance along each axis) and the disc
// is made that much smaller, so the blur keeps its width. A disc a pixel or two
// across is narrower than the half size's own softening: the effect draws it at
// full size by pass Blur8: its first 8 taps, unturned (neighbouring pixels
// reading neighbouring texels is much quicker for a software rasteriser, and a
// disc that small shows no copies). Pass Blur12 takes the first 12, enough for
// a disc up to 16 texels across. The effect writes these before every draw.
// (Each pass takes a fixed number of taps: a software rasteriser runs a loop it
// cannot unroll several times slower.)
uniform sampler2D _MainTex;
uniform vec4 _MainTex_TexelSize;
uniform float _Radius;
uniform float _Factor;
uniform vec4 _ScreenResolution;
uniform float _Softening;

#ifdef FRAGMENT
// Disc radius at _Radius == _Factor, as a share of the screen height.
const float kSpreadPerFactor = 0.03;
// The taps' spread along one axis (variance) as a share of the disc radius squared: the mean of
// f (1 - 0.7 f) / 2 over the disc, f the square of a tap's distance.
const float kDiscVariance = 0.205;
const int kTaps = 24;
// The spiral's directions, tap i at i times the golden angle; each pixel turns the whole spiral.
const vec2 kSpiral[kTaps] = vec2[kTaps](
    vec2(1.0000000, 0.0000000), vec2(-0.7373689, 0.6754903), vec2(0.0874257, -0.9961710),
    vec2(0.6084389, 0.7936008), vec2(-0.9847135, -0.1741820), vec2(0.8437553, -0.5367281),
    vec2(-0.2596043, 0.9657151), vec2(-0.4609070, -0.8874484), vec2(0.9393213, 0.3430386),
    vec2(-0.9243456, 0.3815564), vec2(0.4238460, -0.9057343), vec2(0.2992839, 0.9541641),
    vec2(-0.8652112, -0.5014076), vec2(0.9766758, -0.2147194), vec2(-0.5751294, 0.8180624),
    vec2(-0.1285107, -0.9917081), vec2(0.7646490, 0.6444470), vec2(-0.9991461, 0.0413178),
    vec2(0.7088294, -0.7053799), vec2(-0.0461915, 0.9989326), vec2(-0.6407091, -0.7677837),
    vec2(0.9910694, 0.1333470), vec2(-0.8208583, 0.5711318), vec2(0.2194814, -0.9756167));

vec2 screenSize() { return _ScreenResolution.x > 0.0 ? _ScreenResolution.xy : _MainTex_TexelSize.zw; }

// The disc's radius in screen pixels.
float discRadius() { return max(_Radius, 0.0) / max(_Factor, 1.0) * kSpreadPerFactor * screenSize().y; }

// Two values in [0, 1) per pixel from interleaved gradient noise: neighbours differ as much
// as they can, so the eye averages the grain away.
vec2 noise(vec2 p) {
    float a = fract(52.9829189 * fract(dot(p, vec2(0.06711056, 0.00583715))));
    float b = fract(52.9829189 * fract(dot(p + vec2(47.0, 17.0), vec2(0.00583715, 0.06711056))));
    return vec2(a, b);
}

// The disc from the first `taps` taps of the spiral; `turned` turns and stretches it per pixel.
vec4 disc(const int taps, bool turned) {
    float radius = discRadius();
    if (radius <= 0.0) return texture(_MainTex, v_uv);
    vec2 res = screenSize();
    radius = sqrt(max(radius * radius - max(_Softening, 0.0) / kDiscVariance, 0.0));
    // A share of the height in both directions: a round disc on any aspect.
    vec2 scale = vec2(radius / res.x, radius / res.y);
    vec2 n = turned ? noise(gl_FragCoord.xy) : vec2(0.0, 0.5);
    float turn = n.x * 6.2831853;
    mat2 rotation = mat2(cos(turn), sin(turn), -sin(turn), cos(turn));
    vec4 sum = vec4(0.0);
    float total = 0.0;
    for (int i = 0; i < taps; ++i) {
        float f = (float(i) + n.y) / float(taps);
        float r = sqrt(f);  // even density over the disc
        // Taps weigh less towards the rim, so the disc has a soft edge.
        float w = 1.0 - 0.7 * f;
        sum += texture(_MainTex, v_uv + rotation * kSpiral[i] * r * scale) * w;
        total += w;
    }
    return sum / total;
}
#endif

#pass Blur
#fragment
void main() { fragColor = disc(kTaps, true); }

#pass Blur12
#fragment
void main() { fragColor = disc(12, true); }

#pass Blur8
#fragment
void main() { fragColor = disc(8, false); }
