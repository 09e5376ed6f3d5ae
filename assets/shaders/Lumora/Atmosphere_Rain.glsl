// Rain on the lens: drops in slanted columns ("_Value3" slant) that run down
// at "_Value4" speed over "_TimeX" seconds, "_Value5" their size and "_Value2"
// how many fall. Each drop bends the picture behind it by "_Value6" and
// catches a little light; "_Value" is how much of it shows (0 none). The
// texture "Texture2" (RG drop normals around 0.5, B streaks, A a phase per
// drop) adds drops that settle on the glass and dry out of step, and streaks
// that run down, when "_DropTexture" is 1, as the effects write it when they
// have that texture; without it the falling drops alone show. The choice is a
// parameter rather than a look at the texture, which would cost two taps a
// pixel.
uniform sampler2D _MainTex;
uniform sampler2D Texture2;
uniform float _TimeX;
uniform float _Value;
uniform float _Value2;
uniform float _Value3;
uniform float _Value4;
uniform float _Value5;
uniform float _Value6;
uniform float _DropTexture;
uniform vec4 _ScreenResolution;

#pass Rain
#fragment
float hash(float n) { return fract(sin(n) * 43758.5453); }

// One layer of drops: xy the bend (a drop's surface slope), z its coverage.
vec3 drops(vec2 p, float t, float seed) {
    vec2 grid = vec2(9.0, 4.0);
    vec2 q = p * grid;
    float column = floor(q.x);
    float h = hash(column * 13.7 + seed);
    // Columns fall at their own pace and start at their own height.
    q.y += t * (0.6 + h) * grid.y + h * 7.0;
    vec2 cell = vec2(column, floor(q.y));
    vec2 f = fract(q) - 0.5;
    float present = step(1.0 - clamp(_Value2, 0.0, 1.0) * 0.9, hash(dot(cell, vec2(7.1, 91.7)) + seed));
    f.x += (hash(cell.y * 3.1 + column) - 0.5) * 0.5;
    // A drop with a thin trail above it.
    vec2 d = vec2(f.x * grid.y / grid.x * 2.2, f.y);
    float r = length(d * vec2(1.0, 1.6));
    float drop = smoothstep(0.22, 0.12, r);
    float trail = smoothstep(0.05, 0.0, abs(d.x)) * smoothstep(-0.05, 0.45, f.y) * 0.5;
    return vec3(d * drop * 4.0, max(drop, trail)) * present;
}

void main() {
    vec4 base = texture(_MainTex, v_uv);
    if (_Value <= 0.0) {
        fragColor = base * v_color;
        return;
    }
    // The drawn picture's size in pixels, from how fast its coordinates change across the
    // screen: the whole screen for the camera, the image alone on a UI image. Drops are measured
    // in screen heights, so they keep their shape and size on a picture of any shape.
    vec2 px = 1.0 / max(abs(vec2(dFdx(v_uv.x), dFdy(v_uv.y))), vec2(1e-6));
    float unit = _ScreenResolution.y > 0.0 ? _ScreenResolution.y : px.y;
    vec2 toUv = unit / px;
    // Upward from the bottom, slanted by the direction, scaled by the drop size.
    vec2 p = vec2(v_uv.x, 1.0 - v_uv.y) / toUv;
    p.x += p.y * _Value3;
    p /= max(_Value5, 0.1) * 0.5;
    float t = _TimeX * _Value4 * 4.0;
    vec3 a = drops(p, t, 1.0);
    vec3 b = drops(p * 1.7 + vec2(0.37, 0.11), t * 1.3, 5.0);
    vec3 rain = a + b * 0.6;
    if (_DropTexture > 0.5) {
        vec2 tuv = p * 0.35;
        vec4 settled = texture(Texture2, tuv);
        float life = fract(settled.a - _TimeX * _Value4 * 0.3);
        float show = smoothstep(0.0, 0.15, life) * (1.0 - life) * clamp(_Value2 * 2.0, 0.0, 1.0);
        vec2 n = (settled.rg - 0.5) * 2.0;
        float streak = texture(Texture2, tuv + vec2(0.0, t * 0.15)).b;
        rain.xy += n * show * 2.0;
        rain.z += length(n) * 1.5 * show + streak * 0.5;
    }
    vec2 bend = rain.xy * _Value6 * 2.0;
    vec4 col = texture(_MainTex, v_uv + vec2(bend.x, -bend.y) * toUv);
    float cover = clamp(rain.z, 0.0, 1.0);
    // Light caught at the bottom of each drop and a darker rim at its top, as on real glass.
    col.rgb += vec3(0.75, 0.8, 0.9) * cover * (0.25 + 0.6 * max(-rain.y, 0.0)) * _Value2;
    col.rgb *= 1.0 - 0.5 * clamp(rain.y, 0.0, 1.0) * cover;
    // The story fades it in up to about 0.56: there it is at full strength.
    fragColor = mix(base, col, clamp(_Value * 1.8, 0.0, 1.0)) * v_color;
}
