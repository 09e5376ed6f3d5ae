// A fish-eye lens: the middle of the picture swells towards the viewer by
// "_Distortion" (0 flat, about 0.8 strong) while the edges stay in place, so
// nothing leaves the frame and no border shows.
uniform sampler2D _MainTex;
uniform vec4 _MainTex_TexelSize;
uniform float _Distortion;
uniform vec4 _ScreenResolution;

#pass FishEye
#fragment
void main() {
    vec2 p = v_uv * 2.0 - 1.0;
    vec2 res = _ScreenResolution.x > 0.0 ? _ScreenResolution.xy : _MainTex_TexelSize.zw;
    // Round on any screen shape: measured in shares of the shorter side.
    vec2 shape = res.x < res.y ? vec2(1.0, res.y / res.x) : vec2(res.x / res.y, 1.0);
    vec2 r = p * shape / max(shape.x, shape.y);
    float rr = clamp(dot(r, r), 0.0, 1.0);
    float k = clamp(_Distortion, -1.0, 1.6) * 0.5;
    // Pulled towards the centre most where rr is small; unchanged on the unit circle and beyond.
    vec2 q = p * (1.0 - k * (1.0 - rr) * (1.0 - rr));
    fragColor = texture(_MainTex, clamp(q * 0.5 + 0.5, 0.0, 1.0)) * v_color;
}
