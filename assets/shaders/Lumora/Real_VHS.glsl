// A worn video tape over one picture. TRACKING rolls a band of torn, shifted
// lines up the picture; JITTER shakes single lines and splits the colours;
// GLITCH now and then throws whole blocks of lines sideways; NOISE lays tape
// snow (the VHS and VHS2 grain pictures, over a little hash noise) on top.
// Brightness and CONTRAST (0 leaves it, below 0 flattens) grade the result.
// All four strengths at 0, Brightness and CONTRAST at 0 give the picture back.
uniform sampler2D _MainTex;
uniform sampler2D VHS;
uniform sampler2D VHS2;
uniform float TRACKING;
uniform float JITTER;
uniform float GLITCH;
uniform float NOISE;
uniform float Brightness;
uniform float CONTRAST;
uniform vec4 _ScreenResolution;
uniform vec4 _Time;

#pass VHS
#fragment
float hash(vec2 p) {
    return fract(sin(dot(p, vec2(12.9898, 78.233))) * 43758.5453);
}

void main() {
    float t = _Time.x;
    vec2 uv = v_uv;
    float lines = _ScreenResolution.y > 0.0 ? _ScreenResolution.y * 0.5 : 480.0;
    float row = floor(uv.y * lines);

    // Single lines shiver sideways.
    float shake = (hash(vec2(row, floor(t * 30.0))) - 0.5) * 0.006 * JITTER;
    // The tracking band rolls up the picture; its lines tear further the closer to its middle.
    float bandPos = fract(t * 0.23);
    float band = max(0.0, 1.0 - abs(uv.y - bandPos) / 0.06) * TRACKING;
    float tear = band * (0.08 * hash(vec2(row, floor(t * 20.0))) + 0.02);
    // Blocks of lines jump now and then.
    float block = floor(uv.y * 18.0);
    float tick = floor(t * 7.0);
    float jump = step(1.0 - 0.12 * GLITCH, hash(vec2(block, tick)));
    float glitchShift = jump * (hash(vec2(tick, block)) - 0.5) * 0.12;

    float dx = shake + tear + glitchShift;
    float split = 0.003 * JITTER + 0.012 * jump;
    vec4 base = texture(_MainTex, uv + vec2(dx, 0.0));
    vec3 col = vec3(texture(_MainTex, uv + vec2(dx + split, 0.0)).r, base.g,
                    texture(_MainTex, uv + vec2(dx - split, 0.0)).b);

    // Tape snow: grain pictures drifting by, whiter inside the tracking band.
    vec2 g = uv * vec2(1.0, 0.5) + vec2(hash(vec2(tick, 3.0)), t * 1.7);
    float grain = texture(VHS, g).r * texture(VHS2, g * 1.3 + vec2(0.37, t)).g;
    float snow = hash(uv * lines + vec2(t * 61.0, t * 17.0));
    float noise = mix(snow, grain, 0.5);
    col = mix(col, vec3(noise), clamp(NOISE * 0.18 + band * 0.6, 0.0, 1.0) * noise);
    // Scan lines, as deep as the tape is worn.
    col *= 1.0 - 0.08 * NOISE * step(0.5, fract(uv.y * lines * 0.5));

    col += Brightness;
    col = (col - 0.5) * max(0.0, 1.0 + CONTRAST) + 0.5;
    fragColor = vec4(clamp(col, 0.0, 1.0), base.a) * v_color;
}
