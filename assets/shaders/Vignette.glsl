// The game's soft vignette: a round darkening towards the edges. "_Aspect".x
// is the screen's width over height, keeping the circle round; "_Falloff"
// how far in the darkening starts (0 at the corners only, 1 from the middle);
// "_Dark" how dark it gets (0 none).
uniform sampler2D _MainTex;
uniform vec4 _Aspect;
uniform float _Falloff;
uniform float _Dark;

#pass Vignette
#fragment
void main() {
    vec4 col = texture(_MainTex, v_uv);
    vec2 shape = vec2(max(_Aspect.x, 0.01), 1.0);
    vec2 q = (v_uv - 0.5) * shape;
    float r = length(q) / length(shape * 0.5);  // 1 in the corners
    float start = (1.0 - clamp(_Falloff, 0.0, 1.0)) * 0.8;
    float t = clamp((r - start) / (1.0 - start + 1e-4), 0.0, 1.0);
    t = t * t * (3.0 - 2.0 * t);
    col.rgb *= 1.0 / (1.0 + max(_Dark, 0.0) * t * 1.5);
    fragColor = col * v_color;
}
