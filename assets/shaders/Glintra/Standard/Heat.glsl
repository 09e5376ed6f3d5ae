// A heat shimmer: the picture wavers sideways in rising waves, as far as
// _Distortion (0 still) and as fast as _Speed. _Alpha is transparency: 0
// opaque, 1 gone.
uniform sampler2D _MainTex;
uniform float _Alpha;
uniform float _Distortion;
uniform float _Speed;
uniform vec4 _Time;

#pass Heat
#fragment
void main() {
    float t = _Time.x * _Speed;
    vec2 uv = v_uv;
    float waver = sin(uv.y * 42.0 - t * 6.0 + sin(uv.x * 7.0) * 2.0) * 0.6 +
                  sin(uv.y * 17.0 - t * 3.7 + uv.x * 9.0) * 0.4;
    uv.x += waver * 0.006 * _Distortion;
    uv.y += sin(uv.x * 23.0 - t * 4.3) * 0.002 * _Distortion;
    vec4 c = texture(_MainTex, uv);
    fragColor = vec4(c.rgb, c.a * clamp(1.0 - _Alpha, 0.0, 1.0)) * v_color;
}
