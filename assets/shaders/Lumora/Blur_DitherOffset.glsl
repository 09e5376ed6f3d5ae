// A dithered offset blur: each pixel mixes the picture with copies of it
// shifted along "_Distance" (pixels of a 1080-high screen, so it looks alike
// on any size) in "_Level" steps, the steps started at an ordered-dither
// phase so the few taps read as one smooth smear.
uniform sampler2D _MainTex;
uniform vec4 _MainTex_TexelSize;
uniform float _Level;
uniform vec4 _Distance;
uniform vec4 _ScreenResolution;

#pass Dither
#fragment
float bayer4(vec2 p) {
    vec2 a = mod(floor(p), 4.0);
    vec2 b = mod(floor(a * 0.5), 2.0);
    vec2 c = mod(a, 2.0);
    float m2 = 2.0 * c.x + 3.0 * c.y - 4.0 * c.x * c.y;  // 2x2 Bayer: 0 2 / 3 1
    float n2 = 2.0 * b.x + 3.0 * b.y - 4.0 * b.x * b.y;
    return (4.0 * m2 + n2 + 0.5) / 16.0;
}

void main() {
    vec4 col = texture(_MainTex, v_uv);
    vec2 shift = _Distance.xy;
    if (dot(shift, shift) <= 0.0) {
        fragColor = col * v_color;
        return;
    }
    vec2 res = _ScreenResolution.x > 0.0 ? _ScreenResolution.xy : _MainTex_TexelSize.zw;
    vec2 step = shift / 1080.0 * vec2(res.y / res.x, 1.0);
    int levels = int(clamp(_Level, 1.0, 6.0));
    float phase = bayer4(gl_FragCoord.xy);
    vec4 sum = col;
    for (int i = 0; i < 6; ++i) {
        if (i >= levels) break;
        float k = (float(i) + phase) / float(levels);
        sum += texture(_MainTex, v_uv + step * k);
        sum += texture(_MainTex, v_uv - step * k);
    }
    fragColor = sum / float(1 + 2 * levels) * v_color;
}
