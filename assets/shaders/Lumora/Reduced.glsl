// The passes that shrink, soften and even out a picture for the blurs drawn at
// a fraction of the screen's size (the movie blur, the steam and the colour
// glow; game/effects/reduced_drawing.hpp says how they go together). Each reads
// _MainTex, whose texel the engine gives in _MainTex_TexelSize:
//   Reduce    a quarter-size picture from the full one, each 4 x 4 block averaged
//   Smooth    the [1 2 1] binomial along each axis, which stops grain that
//             alternates from one texel to the next
//   Halve     half the size, the 4 x 4 texels around the pixel weighed [1 3 3 1]
//             along each axis, so little finer than the new texels folds back
//   Gaussian  one axis of a Gaussian: _Along.xy a texel that way in texture
//             coordinates, _Along.z its sigma in texels (up to about two and a half)
// (Each pass takes a fixed number of taps: a software rasteriser runs a loop it
// cannot unroll several times slower.)
uniform sampler2D _MainTex;
uniform vec4 _MainTex_TexelSize;
uniform vec4 _Along;

#ifdef FRAGMENT
// Four linear taps `d` off the pixel diagonally: at half a texel the [1 2 1] binomial along each
// axis; at three quarters the [1 3 3 1] weights; at a whole texel each tap averages four texels.
vec4 fourTaps(vec2 d) {
    return (texture(_MainTex, v_uv + vec2(-d.x, -d.y)) + texture(_MainTex, v_uv + vec2(d.x, -d.y)) +
            texture(_MainTex, v_uv + vec2(-d.x, d.y)) + texture(_MainTex, v_uv + vec2(d.x, d.y))) *
           0.25;
}
#endif

#pass Reduce
#fragment
void main() { fragColor = fourTaps(_MainTex_TexelSize.xy); }

#pass Smooth
#fragment
void main() { fragColor = fourTaps(0.5 * _MainTex_TexelSize.xy); }

#pass Halve
#fragment
void main() { fragColor = fourTaps(0.75 * _MainTex_TexelSize.xy); }

#pass Gaussian
#fragment
// Three linear taps each side, each between two texels and weighing both, reach six texels out.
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
